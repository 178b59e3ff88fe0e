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
        : origin_(origin), maxAlignment_(maxAlignment), swap_(littleEndian != NATIVE_LITTLE_ENDIAN) {}

    size_t Position() const { return bytes_.size(); }
    size_t Origin() const { return origin_; }
    void SetOrigin(size_t origin) { origin_ = origin; }
    bool LittleEndian() const { return swap_ != NATIVE_LITTLE_ENDIAN; }
    uint32_t MaxAlignment() const { return maxAlignment_; }
    void Reserve(size_t capacity) { bytes_.reserve(capacity); }

    void Align(size_t alignment) {
        if (alignment > maxAlignment_) {
            alignment = maxAlignment_;
        }
        const size_t misalignment = (bytes_.size() - origin_) & (alignment - 1);
        if (misalignment != 0) {
            bytes_.resize(bytes_.size() + alignment - misalignment, std::byte{0});
        }
    }

    template <class T>
    void Write(T value) {
        Align(sizeof(T) > 8 ? 8 : sizeof(T));
        WriteUnaligned(value);
    }

    template <class T>
    void WriteUnaligned(T value) {
        if (swap_) {
            value = SwapBytes(value);
        }
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }

    void WriteBytes(std::span<const std::byte> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    void WriteZeros(size_t count) { bytes_.resize(bytes_.size() + count, std::byte{0}); }

    // Room for a 32-bit value to be filled in later (a DHEADER, a parameter length).
    size_t ReserveUInt32() {
        Align(4);
        const size_t at = bytes_.size();
        WriteZeros(4);
        return at;
    }
    void PatchUInt32(size_t at, uint32_t value) { Patch(at, value); }
    void PatchUInt16(size_t at, uint16_t value) { Patch(at, value); }

    // A delimited extent (after a DHEADER or an EMHEADER's NEXTINT): its 32-bit length is reserved when the region
    // opens and filled in with the bytes written after it when it closes.
    class Region {
    public:
        explicit Region(CdrWriter& writer) : writer_(writer), length_(writer.ReserveUInt32()) {}
        ~Region() { writer_.PatchUInt32(length_, static_cast<uint32_t>(writer_.Position() - length_ - 4)); }
        Region(const Region&) = delete;
        Region& operator=(const Region&) = delete;

    private:
        CdrWriter& writer_;
        size_t length_;
    };

    std::vector<std::byte>& Bytes() { return bytes_; }
    std::vector<std::byte> Take() { return std::move(bytes_); }

private:
    template <class T>
    void Patch(size_t at, T value) {
        if (swap_) {
            value = SwapBytes(value);
        }
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }

    std::vector<std::byte> bytes_;
    size_t origin_;
    uint32_t maxAlignment_;
    bool swap_;
};

} // namespace platform
