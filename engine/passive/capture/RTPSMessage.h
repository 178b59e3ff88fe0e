#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "passive/capture/IPHeader.h"
#include "passive/capture/PacketHeader.h"
#include "passive/capture/UDPHeader.h"

// One captured UDP datagram whose payload begins with "RTPS": the item of the RTPS message queue. For a datagram
// that arrived in fragments the packet and IPv4 headers are those of the frame that completed it. The router may
// rewrite bytes of the payload in place (it normalises octetsToNextHeader fields), so the payload is not read-only.
class RTPSMessage {
public:
    RTPSMessage(std::shared_ptr<PacketHeader> packetHeader, std::shared_ptr<IPHeader> ipHeader,
                std::shared_ptr<UDPHeader> udpHeader, std::shared_ptr<std::vector<uint8_t>> payload);
    ~RTPSMessage();
    RTPSMessage(const RTPSMessage&) = delete;
    RTPSMessage& operator=(const RTPSMessage&) = delete;

    std::shared_ptr<PacketHeader> packet_header;
    std::shared_ptr<IPHeader> ip_header;
    std::shared_ptr<UDPHeader> udp_header;
    std::shared_ptr<std::vector<uint8_t>> payload; // the UDP payload, starting with the RTPS message header
};
