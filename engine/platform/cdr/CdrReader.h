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
        : data_(bytes.data()), end_(bytes.size()), size_(bytes.size()), origin_(origin),
          maxAlignment_(maxAlignment), swap_(littleEndian != NATIVE_LITTLE_ENDIAN) {}

    size_t Position() const { return position_; }
    size_t End() const { return end_; }
    size_t Remaining() const { return end_ - position_; }
    bool AtEnd() const { return position_ == end_; }
    bool LittleEndian() const { return swap_ != NATIVE_LITTLE_ENDIAN; }
    bool NeedsSwap() const { return swap_; }
    void SetLittleEndian(bool littleEndian) { swap_ = littleEndian != NATIVE_LITTLE_ENDIAN; }
    size_t Origin() const { return origin_; }
    void SetOrigin(size_t origin) { origin_ = origin; }
    uint32_t MaxAlignment() const { return maxAlignment_; }

    // Skips the padding that brings the position to a multiple of `alignment` (capped by the largest alignment)
    // counted from the origin.
    void Align(size_t alignment) {
        if (alignment > maxAlignment_) {
            alignment = maxAlignment_;
        }
        const size_t misalignment = (position_ - origin_) & (alignment - 1);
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
        std::memcpy(&value, data_ + position_, sizeof(T));
        position_ += sizeof(T);
        return swap_ ? SwapBytes(value) : value;
    }

    // A primitive value of `size` bytes (1, 2, 4, 8 or 16), aligned to its size, copied to `out` in native order.
    void ReadPrimitiveTo(std::byte* out, size_t size) {
        Align(size > 8 ? 8 : size);
        Require(size);
        const std::byte* in = data_ + position_;
        position_ += size;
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
            if (swap_) {
                SwapElements(out, 1, 16);
            }
        }
    }

    // The next `count` bytes as they are.
    std::span<const std::byte> ReadBytes(size_t count) {
        Require(count);
        std::span<const std::byte> bytes(data_ + position_, count);
        position_ += count;
        return bytes;
    }

    void Skip(size_t count) {
        Require(count);
        position_ += count;
    }

    // Moves to `position`, which must lie between the start and the current end.
    void Seek(size_t position) {
        if (position > end_) {
            Fail("position " + std::to_string(position) + " lies past the end at " + std::to_string(end_));
        }
        position_ = position;
    }

    // Narrows the end to the next `length` bytes, which must exist; returns the end to restore with RestoreEnd.
    size_t LimitTo(size_t length) {
        if (length > Remaining()) {
            Fail("a length of " + std::to_string(length) + " bytes runs past the end (" +
                 std::to_string(Remaining()) + " bytes left)");
        }
        const size_t previous = end_;
        end_ = position_ + length;
        return previous;
    }
    void RestoreEnd(size_t previousEnd) { end_ = previousEnd <= size_ ? previousEnd : size_; }

    // A delimited extent (a DHEADER's, a member's, a parameter's) read as a whole: narrows the end to the next
    // `length` bytes, and on leaving, however left, moves past what was not read and restores the end and the
    // alignment origin. With `ownOrigin`, alignment inside counts from the region's start (an XCDR1 parameter).
    class Region {
    public:
        Region(CdrReader& reader, size_t length, bool ownOrigin = false)
            : reader_(reader), previousEnd_(reader.LimitTo(length)), previousOrigin_(reader.origin_) {
            if (ownOrigin) {
                reader.origin_ = reader.position_;
            }
        }
        ~Region() {
            reader_.position_ = reader_.end_;
            reader_.RestoreEnd(previousEnd_);
            reader_.origin_ = previousOrigin_;
        }
        Region(const Region&) = delete;
        Region& operator=(const Region&) = delete;

    private:
        CdrReader& reader_;
        size_t previousEnd_;
        size_t previousOrigin_;
    };

    // Throws CdrError with `reason` at the current position.
    [[noreturn]] void Fail(const std::string& reason) const { throw CdrError(reason, position_); }

private:
    // A fixed size lets the copy compile to one load and one store.
    template <class U>
    void CopySwapped(std::byte* out, const std::byte* in) const {
        U value;
        std::memcpy(&value, in, sizeof(U));
        if (swap_) {
            value = SwapBytes(value);
        }
        std::memcpy(out, &value, sizeof(U));
    }

    void Require(size_t count) const {
        if (count > end_ - position_) {
            Fail("need " + std::to_string(count) + " bytes, " + std::to_string(end_ - position_) + " left");
        }
    }

    const std::byte* data_;
    size_t position_ = 0;
    size_t end_;
    size_t size_;
    size_t origin_;
    uint32_t maxAlignment_;
    bool swap_;
};

} // namespace platform
