#pragma once
// The byte storage of one dynamic-data value: a structure's primitive members, a primitive collection's elements,
// a text's bytes or units. Up to 16 bytes live inline, so small structures, scalars and short texts need no heap
// block; larger contents get one heap block aligned for any primitive. Growing without zero-filling lets the codec
// copy a 64 KiB octet sequence straight from the payload.
#include <cstddef>
#include <cstdint>

namespace platform {

class ByteBuffer {
public:
    static constexpr uint32_t INLINE_CAPACITY = 16;

    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer();

    std::byte* Data() { return IsInline() ? m_inline : m_heap; }
    const std::byte* Data() const { return IsInline() ? m_inline : m_heap; }
    uint32_t Size() const { return m_size; }

    // New bytes are zero.
    void Resize(uint32_t size);
    // New bytes are left as they are; the caller overwrites them at once.
    void ResizeUninitialized(uint32_t size);
    void Clear() { m_size = 0; }

    friend bool operator==(const ByteBuffer& a, const ByteBuffer& b);

private:
    bool IsInline() const { return m_capacity <= INLINE_CAPACITY; }
    void Reserve(uint32_t capacity);
    void Release();

    union {
        alignas(8) std::byte m_inline[INLINE_CAPACITY] = {};
        std::byte* m_heap;
    };
    uint32_t m_size = 0;
    uint32_t m_capacity = INLINE_CAPACITY;
};

} // namespace platform
