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
    ResizeUninitialized(other.size_);
    if (size_ != 0) {
        std::memcpy(Data(), other.Data(), size_);
    }
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept : size_(other.size_), capacity_(other.capacity_) {
    if (other.IsInline()) {
        std::memcpy(inline_, other.inline_, INLINE_CAPACITY);
    } else {
        heap_ = other.heap_;
        other.capacity_ = INLINE_CAPACITY;
    }
    other.size_ = 0;
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) {
        ResizeUninitialized(other.size_);
        if (size_ != 0) {
            std::memcpy(Data(), other.Data(), size_);
        }
    }
    return *this;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.IsInline()) {
            std::memcpy(inline_, other.inline_, INLINE_CAPACITY);
        } else {
            heap_ = other.heap_;
            other.capacity_ = INLINE_CAPACITY;
        }
        other.size_ = 0;
    }
    return *this;
}

ByteBuffer::~ByteBuffer() { Release(); }

void ByteBuffer::Resize(uint32_t size) {
    const uint32_t old = size_;
    ResizeUninitialized(size);
    if (size > old) {
        std::memset(Data() + old, 0, size - old);
    }
}

void ByteBuffer::ResizeUninitialized(uint32_t size) {
    Reserve(size);
    size_ = size;
}

void ByteBuffer::Reserve(uint32_t capacity) {
    if (capacity <= capacity_) {
        return;
    }
    // Doubling keeps element-by-element growth of sequences linear.
    const uint32_t grown = capacity_ > std::numeric_limits<uint32_t>::max() / 2 ? capacity : capacity_ * 2;
    const uint32_t target = std::max(capacity, grown);
    auto* block = static_cast<std::byte*>(::operator new(target, HEAP_ALIGNMENT));
    if (size_ != 0) {
        std::memcpy(block, Data(), size_);
    }
    Release();
    heap_ = block;
    capacity_ = target;
}

void ByteBuffer::Release() {
    if (!IsInline()) {
        ::operator delete(heap_, HEAP_ALIGNMENT);
    }
    capacity_ = INLINE_CAPACITY;
}

bool operator==(const ByteBuffer& a, const ByteBuffer& b) {
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.Data(), b.Data(), a.size_) == 0);
}

} // namespace platform
