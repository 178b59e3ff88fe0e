#pragma once
// Growing buffer that serializes primitive values in one byte order with CDR alignment (the counterpart of
// CdrReader): padding is zero, alignment counts from the origin and is capped at the largest alignment.
#include "platform/cdr/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace platform {

class CdrWriter {
public:
    CdrWriter(bool littleEndian, uint32_t maxAlignment = 8, size_t origin = 0)
        : m_origin(origin), m_maxAlignment(maxAlignment), m_swap(littleEndian != NATIVE_LITTLE_ENDIAN) {}

    size_t Position() const { return m_bytes.size(); }
    size_t Origin() const { return m_origin; }
    void SetOrigin(size_t origin) { m_origin = origin; }
    bool LittleEndian() const { return m_swap != NATIVE_LITTLE_ENDIAN; }
    uint32_t MaxAlignment() const { return m_maxAlignment; }
    void Reserve(size_t capacity) { m_bytes.reserve(capacity); }

    void Align(size_t alignment) {
        if (alignment > m_maxAlignment) {
            alignment = m_maxAlignment;
        }
        const size_t misalignment = (m_bytes.size() - m_origin) & (alignment - 1);
        if (misalignment != 0) {
            m_bytes.resize(m_bytes.size() + alignment - misalignment, std::byte{0});
        }
    }

    template <class T>
    void Write(T value) {
        Align(sizeof(T) > 8 ? 8 : sizeof(T));
        WriteUnaligned(value);
    }

    template <class T>
    void WriteUnaligned(T value) {
        if (m_swap) {
            value = SwapBytes(value);
        }
        const size_t at = m_bytes.size();
        m_bytes.resize(at + sizeof(T));
        std::memcpy(m_bytes.data() + at, &value, sizeof(T));
    }

    void WriteBytes(std::span<const std::byte> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    void WriteZeros(size_t count) { m_bytes.resize(m_bytes.size() + count, std::byte{0}); }

    // Room for a 32-bit value to be filled in later (a DHEADER, a parameter length).
    size_t ReserveUInt32() {
        Align(4);
        const size_t at = m_bytes.size();
        WriteZeros(4);
        return at;
    }
    void PatchUInt32(size_t at, uint32_t value) { Patch(at, value); }
    void PatchUInt16(size_t at, uint16_t value) { Patch(at, value); }

    // A delimited extent (after a DHEADER or an EMHEADER's NEXTINT): its 32-bit length is reserved when the region
    // opens and filled in with the bytes written after it when it closes.
    class Region {
    public:
        explicit Region(CdrWriter& writer) : m_writer(writer), m_length(writer.ReserveUInt32()) {}
        ~Region() { m_writer.PatchUInt32(m_length, static_cast<uint32_t>(m_writer.Position() - m_length - 4)); }
        Region(const Region&) = delete;
        Region& operator=(const Region&) = delete;

    private:
        CdrWriter& m_writer;
        size_t m_length;
    };

    std::vector<std::byte>& Bytes() { return m_bytes; }
    std::vector<std::byte> Take() { return std::move(m_bytes); }

private:
    template <class T>
    void Patch(size_t at, T value) {
        if (m_swap) {
            value = SwapBytes(value);
        }
        std::memcpy(m_bytes.data() + at, &value, sizeof(T));
    }

    std::vector<std::byte> m_bytes;
    size_t m_origin;
    uint32_t m_maxAlignment;
    bool m_swap;
};

} // namespace platform
