#pragma once
// Bounds-checked cursor over bytes that come from outside (captured packets, peers' payloads).
//
// Every read checks the bytes left before touching them and throws CdrError naming the byte offset, so a short or
// malformed input ends in a clear error and never in a read past the end. The cursor keeps:
//   - the bytes (not owned) and the current position, both as offsets from the start of the span;
//   - an end that a Region narrows to a delimited extent (a DHEADER, a parameter's length) and restores after it;
//   - the byte order of the values, swapped to native order on read;
//   - the alignment origin (alignment counts from it, CDR's "start of the stream") and the largest alignment
//     applied (8 in XCDR1, 4 in XCDR2; 1 for unaligned protocol headers).
#include "platform/cdr/ByteOrder.h"
#include "platform/cdr/CdrError.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace platform {

class CdrReader {
public:
    CdrReader(std::span<const std::byte> bytes, bool littleEndian, uint32_t maxAlignment = 8, size_t origin = 0)
        : m_data(bytes.data()), m_end(bytes.size()), m_size(bytes.size()), m_origin(origin),
          m_maxAlignment(maxAlignment), m_swap(littleEndian != NATIVE_LITTLE_ENDIAN) {}

    size_t Position() const { return m_position; }
    size_t End() const { return m_end; }
    size_t Remaining() const { return m_end - m_position; }
    bool AtEnd() const { return m_position == m_end; }
    bool LittleEndian() const { return m_swap != NATIVE_LITTLE_ENDIAN; }
    bool NeedsSwap() const { return m_swap; }
    void SetLittleEndian(bool littleEndian) { m_swap = littleEndian != NATIVE_LITTLE_ENDIAN; }
    size_t Origin() const { return m_origin; }
    void SetOrigin(size_t origin) { m_origin = origin; }
    uint32_t MaxAlignment() const { return m_maxAlignment; }

    // Skips the padding that brings the position to a multiple of `alignment` (capped by the largest alignment)
    // counted from the origin.
    void Align(size_t alignment) {
        if (alignment > m_maxAlignment) {
            alignment = m_maxAlignment;
        }
        const size_t misalignment = (m_position - m_origin) & (alignment - 1);
        if (misalignment != 0) {
            Skip(alignment - misalignment);
        }
    }

    // A primitive value of sizeof(T) bytes, aligned to its size, in native byte order.
    template <class T>
    T Read() {
        Align(sizeof(T) > 8 ? 8 : sizeof(T));
        return ReadUnaligned<T>();
    }

    template <class T>
    T ReadUnaligned() {
        Require(sizeof(T));
        T value;
        std::memcpy(&value, m_data + m_position, sizeof(T));
        m_position += sizeof(T);
        return m_swap ? SwapBytes(value) : value;
    }

    // A primitive value of `size` bytes (1, 2, 4, 8 or 16), aligned to its size, copied to `out` in native order.
    void ReadPrimitiveTo(std::byte* out, size_t size) {
        Align(size > 8 ? 8 : size);
        Require(size);
        const std::byte* in = m_data + m_position;
        m_position += size;
        switch (size) {
        case 1:
            *out = *in;
            break;
        case 2:
            CopySwapped<uint16_t>(out, in);
            break;
        case 4:
            CopySwapped<uint32_t>(out, in);
            break;
        case 8:
            CopySwapped<uint64_t>(out, in);
            break;
        default:
            std::memcpy(out, in, 16);
            if (m_swap) {
                SwapElements(out, 1, 16);
            }
        }
    }

    // The next `count` bytes as they are.
    std::span<const std::byte> ReadBytes(size_t count) {
        Require(count);
        std::span<const std::byte> bytes(m_data + m_position, count);
        m_position += count;
        return bytes;
    }

    void Skip(size_t count) {
        Require(count);
        m_position += count;
    }

    // Moves to `position`, which must lie between the start and the current end.
    void Seek(size_t position) {
        if (position > m_end) {
            Fail("position " + std::to_string(position) + " lies past the end at " + std::to_string(m_end));
        }
        m_position = position;
    }

    // Narrows the end to the next `length` bytes, which must exist; returns the end to restore with RestoreEnd.
    size_t LimitTo(size_t length) {
        if (length > Remaining()) {
            Fail("a length of " + std::to_string(length) + " bytes runs past the end (" +
                 std::to_string(Remaining()) + " bytes left)");
        }
        const size_t previous = m_end;
        m_end = m_position + length;
        return previous;
    }
    void RestoreEnd(size_t previousEnd) { m_end = previousEnd <= m_size ? previousEnd : m_size; }

    // A delimited extent (a DHEADER's, a member's, a parameter's) read as a whole: narrows the end to the next
    // `length` bytes, and on leaving, however left, moves past what was not read and restores the end and the
    // alignment origin. With `ownOrigin`, alignment inside counts from the region's start (an XCDR1 parameter).
    class Region {
    public:
        Region(CdrReader& reader, size_t length, bool ownOrigin = false)
            : m_reader(reader), m_previousEnd(reader.LimitTo(length)), m_previousOrigin(reader.m_origin) {
            if (ownOrigin) {
                reader.m_origin = reader.m_position;
            }
        }
        ~Region() {
            m_reader.m_position = m_reader.m_end;
            m_reader.RestoreEnd(m_previousEnd);
            m_reader.m_origin = m_previousOrigin;
        }
        Region(const Region&) = delete;
        Region& operator=(const Region&) = delete;

    private:
        CdrReader& m_reader;
        size_t m_previousEnd;
        size_t m_previousOrigin;
    };

    // Throws CdrError with `reason` at the current position.
    [[noreturn]] void Fail(const std::string& reason) const { throw CdrError(reason, m_position); }

private:
    // A fixed size lets the copy compile to one load and one store.
    template <class U>
    void CopySwapped(std::byte* out, const std::byte* in) const {
        U value;
        std::memcpy(&value, in, sizeof(U));
        if (m_swap) {
            value = SwapBytes(value);
        }
        std::memcpy(out, &value, sizeof(U));
    }

    void Require(size_t count) const {
        if (count > m_end - m_position) {
            Fail("need " + std::to_string(count) + " bytes, " + std::to_string(m_end - m_position) + " left");
        }
    }

    const std::byte* m_data;
    size_t m_position = 0;
    size_t m_end;
    size_t m_size;
    size_t m_origin;
    uint32_t m_maxAlignment;
    bool m_swap;
};

} // namespace platform
