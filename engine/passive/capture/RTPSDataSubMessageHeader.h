#pragma once
#include <cstdint>
#include <span>

#include "passive/capture/RTPSUserDataMessageHeader.h"

// A decoded DDS-RTPS DATA submessage (id 0x15). Layout from the submessage's first byte: flags at 1,
// octetsToNextHeader at 2, octetsToInlineQos at 6, readerId at 8, writerId at 12, writerSN at 16 (high) and 20 (low),
// the inline QoS parameter list at 24 when Q is set, then, when D is set, the serialized payload beginning with its
// encapsulation identifier (big-endian).
class RTPSDataSubMessageHeader : public RTPSUserDataMessageHeader {
public:
    static constexpr size_t FIXED_PART = 24;

    RTPSDataSubMessageHeader() = default;
    ~RTPSDataSubMessageHeader();

    // Decodes `submessage`, exactly the submessage's bytes, its octetsToNextHeader already little-endian. False when
    // the submessage is malformed: a field it needs lies beyond its end. Reads nothing beyond its end.
    [[nodiscard]] bool Init(std::span<const uint8_t> submessage);
};
