#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "passive/capture/IPHeader.h"
#include "passive/capture/PacketHeader.h"
#include "passive/capture/RTPSMessageHeader.h"
#include "passive/capture/RTPSUserDataMessageHeader.h"
#include "passive/capture/UDPHeader.h"

// One sample taken from a captured RTPS message: the frame's headers, the RTPS header as it applies to the
// submessage, the submessage header, and the message bytes (shared, never copied) with the offset of the payload.
class RTPSUserDataMessage {
public:
    RTPSUserDataMessage(std::shared_ptr<PacketHeader> packetHeader, std::shared_ptr<IPHeader> ipHeader,
                        std::shared_ptr<UDPHeader> udpHeader, std::shared_ptr<RTPSMessageHeader> rtpsHeader,
                        std::shared_ptr<std::vector<uint8_t>> data, int32_t dataOffset,
                        std::shared_ptr<RTPSUserDataMessageHeader> header);
    virtual ~RTPSUserDataMessage();
    RTPSUserDataMessage(const RTPSUserDataMessage&) = delete;
    RTPSUserDataMessage& operator=(const RTPSUserDataMessage&) = delete;

    std::shared_ptr<PacketHeader> packet_header;
    std::shared_ptr<IPHeader> ip_header;
    std::shared_ptr<UDPHeader> udp_header;
    std::shared_ptr<RTPSMessageHeader> rtps_header;
    std::shared_ptr<std::vector<uint8_t>> data;
    int32_t data_offset = 0;
    std::shared_ptr<RTPSUserDataMessageHeader> header;
};
