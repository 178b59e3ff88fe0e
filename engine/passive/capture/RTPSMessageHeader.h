#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/rtps/RTPSIds.h"

// The decoded header of one captured RTPS message, and the source time stamp that an INFO_TS submessage set for
// the submessages after it. A copy is shared, read-only, by every record built from those submessages.
class RTPSMessageHeader {
public:
    static constexpr size_t SIZE = RTPSLayout::MESSAGE_HEADER_SIZE;

    RTPSMessageHeader() = default;
    RTPSMessageHeader(const RTPSMessageHeader&) = default;
    RTPSMessageHeader& operator=(const RTPSMessageHeader&) = default;
    ~RTPSMessageHeader();

    // Decodes the header at the start of `message` (the UDP payload) and moves `cursor` behind it. False when the
    // message is to be discarded: shorter than a header, a protocol version below 2, or a ping message. With
    // `vendorWarnings`, the warning about a vendor outside the table is written only when it returns true for the
    // vendor id (the router lets it through once per vendor id); without it, every time.
    using VendorWarningGate = std::function<bool(uint16_t vendorId)>;
    [[nodiscard]] bool Init(std::span<const uint8_t> message, const VendorWarningGate& vendorWarnings = {});

    // Sets vendor_name from vendor_id.
    void DissectVendorID(const VendorWarningGate& vendorWarnings = {});

    uint8_t version_major = 0;
    uint8_t version_minor = 0;
    std::string vendor_name;
    uint16_t vendor_id = 0;
    std::array<uint8_t, 12> guid_prefix{}; // as received
    std::string guid_prefix_text;          // 24 lower-case hex digits
    std::array<uint32_t, 3> guid_prefix_words{}; // each group of four prefix bytes read little-endian
    int64_t source_timestamp = 0; // nanoseconds since the epoch
    bool has_source_timestamp = false;
    uint16_t cursor = 0;
};

// Copies `count` bytes unless a pointer is null or the destination holds fewer bytes: then returns 1 and copies
// nothing; returns 0 after copying.
int memcpy_s(void* destination, size_t destinationSize, const void* source, size_t count);
