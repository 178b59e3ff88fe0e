#pragma once
#include <array>
#include <cstdint>
#include <string>

// The decoded header of one captured RTPS message, and the source time stamp that an INFO_TS submessage set for
// the submessages after it. A copy is shared, read-only, by every record built from those submessages.
class RTPSMessageHeader {
public:
    RTPSMessageHeader() = default;
    RTPSMessageHeader(const RTPSMessageHeader&) = default;
    RTPSMessageHeader& operator=(const RTPSMessageHeader&) = default;
    ~RTPSMessageHeader();

    uint8_t version_major = 0;
    uint8_t version_minor = 0;
    std::string vendor_name;
    uint16_t vendor_id = 0;
    std::array<uint8_t, 12> guid_prefix{}; // as received
    std::string guid_prefix_text;          // 24 lower-case hex digits
    std::array<uint32_t, 3> guid_prefix_words{};
    int64_t source_timestamp = 0; // nanoseconds since the epoch
    bool has_source_timestamp = false;
    uint16_t cursor = 0;
};
