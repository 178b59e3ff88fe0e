/*
 * Stores bytes inline up to 16 and in one aligned heap block beyond that. Capacity alone tells
 * which member of the union is live, so it must change together with m_heap. Growth goes through
 * Reserve, which keeps the contents, and shrinking keeps the block for reuse.
 */
#include "platform/data/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace platform {
namespace {
constexpr std::align_val_t HEAP_ALIGNMENT{16};
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) {
    // Sized by content, not capacity: copying a heap buffer that now holds 10 bytes gives an
    // inline one.
    ResizeUninitialized(other.m_size);
    if (m_size != 0) {
        std::memcpy(Data(), other.Data(), m_size);
    }
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept : m_size(other.m_size), m_capacity(other.m_capacity) {
    if (other.IsInline()) {
        std::memcpy(m_inline, other.m_inline, INLINE_CAPACITY);
    } else {
        m_heap = other.m_heap;
        // Back to inline capacity, so the source's destructor does not free the block that moved
        // here.
        other.m_capacity = INLINE_CAPACITY;
    }
    other.m_size = 0;
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        ResizeUninitialized(other.m_size);
        if (m_size != 0) {
            std::memcpy(Data(), other.Data(), m_size);
        }
    }
    return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // On self-assignment, Release would free the very block about to be taken over.
    if (this != &other) {
        Release();
        m_size = other.m_size;
        m_capacity = other.m_capacity;
        if (other.IsInline()) {
            std::memcpy(m_inline, other.m_inline, INLINE_CAPACITY);
        } else {
            m_heap = other.m_heap;
            other.m_capacity = INLINE_CAPACITY;
        }
        other.m_size = 0;
    }
    return *this;
}

ByteBuffer::~ByteBuffer() { Release(); }

void ByteBuffer::Resize(uint32_t size) {
    const uint32_t old = m_size;
    ResizeUninitialized(size);
    if (size > old) {
        // Needed even without a new block, because bytes past the old size may be left over from
        // earlier, longer contents.
        std::memset(Data() + old, 0, size - old);
    }
}

void ByteBuffer::ResizeUninitialized(uint32_t size) {
    // Must precede the size change: Reserve copies m_size bytes of old contents.
    Reserve(size);
    m_size = size;
}

void ByteBuffer::Reserve(uint32_t capacity) {
    if (capacity <= m_capacity) {
        return;
    }
    // Doubling keeps element-by-element growth of sequences linear.
    const uint32_t grown = m_capacity > std::numeric_limits<uint32_t>::max() / 2 ? capacity : m_capacity * 2;
    // Growing from 16 to 17 bytes allocates 32, while asking for 100 allocates 100. Above half the
    // 32-bit range, doubling would overflow, so the exact request is used.
    const uint32_t target = std::max(capacity, grown);
    auto* block = static_cast<std::byte*>(::operator new(target, HEAP_ALIGNMENT));
    if (m_size != 0) {
        // The copy must come before m_heap is set, since the pointer shares its storage with the
        // inline bytes. Allocating first also leaves the buffer unchanged if it throws.
        std::memcpy(block, Data(), m_size);
    }
    Release();
    m_heap = block;
    m_capacity = target;
}

void ByteBuffer::Release() {
    if (!IsInline()) {
        ::operator delete(m_heap, HEAP_ALIGNMENT);
    }
    m_capacity = INLINE_CAPACITY;
}

bool operator==(const ByteBuffer& a, const ByteBuffer& b) {
    // Compares bytes, not values, so floating-point 0.0 and -0.0 differ; capacity plays no part.
    return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.Data(), b.Data(), a.m_size) == 0);
}

} // namespace platform
