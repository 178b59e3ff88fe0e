#pragma once
#include <cstdint>

namespace platform {

// An RTPS sequence number: value = high * 2^32 + low.
struct SequenceNumber {
    int32_t high = 0;
    uint32_t low = 0;
    int64_t Value() const { return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low); }
    friend bool operator==(const SequenceNumber&, const SequenceNumber&) = default;
};

} // namespace platform
