#pragma once
// Memory of one size for records that one thread makes and other threads release: a released block goes back to the
// thread that made it, which hands it out again, instead of into that thread's heap, whose lock the releasing
// threads would queue up for.
//
// The router makes a record for every sample it routes and the worker that dissects the sample releases it; with
// several workers, freeing those records into the router's heap was where the workers spent most of their waiting.
// A block holds nothing of the record it held (the record is destroyed as usual); only the memory comes back.
//
// Each thread has its own pool per record type (MakeReturnedRecord in ReturningAllocator.h). A pool keeps the most blocks its thread ever had
// out at once and gives them back to the heap when the thread ends and each block is back; a block released after
// its thread ended goes straight to the heap.
#include <atomic>
#include <cstddef>

class ReturnedBlocks {
public:
    ReturnedBlocks(const ReturnedBlocks&) = delete;
    ReturnedBlocks& operator=(const ReturnedBlocks&) = delete;

    // The making thread's pool, which ends with the thread (the pool itself once every block is back).
    class Owner {
    public:
        Owner() : m_blocks(new ReturnedBlocks()) {}
        ~Owner() { m_blocks->OwnerEnded(); }
        Owner(const Owner&) = delete;
        Owner& operator=(const Owner&) = delete;
        ReturnedBlocks& Blocks() const { return *m_blocks; }

    private:
        ReturnedBlocks* m_blocks;
    };

    // A block of `size` bytes: one released earlier or a new one. The making thread only; every call of a pool asks
    // for the same size.
    void* Take(size_t size);
    // Takes a block back; any thread.
    void Give(void* block);

private:
    struct Node {
        Node* next;
    };

    ReturnedBlocks() = default;
    ~ReturnedBlocks() = default;
    void OwnerEnded();
    // Lets go of `count` references; the last one deletes the pool.
    void Release(size_t count);

    // Marks the returned list once the owner has ended: blocks given after that go to the heap.
    static Node s_ownerEnded;

    // Blocks given back by any thread, pushed one by one; the owner takes the whole list at once, so no pop races.
    std::atomic<Node*> m_returned{nullptr};
    // Blocks the owner took back and has not handed out again; the owner's alone.
    Node* m_free = nullptr;
    // One for the owner and one for each block taken from the heap and not given back to it.
    std::atomic<size_t> m_references{1};
    size_t m_blockSize = 0;
};
