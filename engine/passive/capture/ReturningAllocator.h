#pragma once
// The allocator of records whose blocks come from, and go back to, one thread's ReturnedBlocks (see there why).
#include <cstddef>
#include <memory>
#include <utility>

#include "passive/capture/ReturnedBlocks.h"

template <class T>
class ReturningAllocator {
public:
    using value_type = T;

    explicit ReturningAllocator(ReturnedBlocks& blocks) : m_blocks(&blocks) {}
    template <class U>
    ReturningAllocator(const ReturningAllocator<U>& other) : m_blocks(other.m_blocks) {}

    T* allocate(size_t count) { return static_cast<T*>(m_blocks->Take(count * sizeof(T))); }
    void deallocate(T* block, size_t) { m_blocks->Give(block); }

    template <class U>
    bool operator==(const ReturningAllocator<U>& other) const {
        return m_blocks == other.m_blocks;
    }

private:
    template <class U>
    friend class ReturningAllocator;
    ReturnedBlocks* m_blocks;
};

// The calling thread's pool for records of type Record.
template <class Record>
ReturnedBlocks& ThreadReturnedBlocks() {
    thread_local const ReturnedBlocks::Owner pool;
    return pool.Blocks();
}

// A shared record whose memory, once every owner has let go on whatever thread, goes back to the calling thread.
template <class Record, class... Arguments>
std::shared_ptr<Record> MakeReturnedRecord(Arguments&&... arguments) {
    return std::allocate_shared<Record>(ReturningAllocator<Record>(ThreadReturnedBlocks<Record>()),
                                        std::forward<Arguments>(arguments)...);
}
