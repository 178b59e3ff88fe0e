#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "passive/capture/IPHeader.h"
#include "passive/capture/PacketHeader.h"
#include "passive/capture/UDPHeader.h"

// One UDP datagram whose payload begins with "RTPS": the item of the RTPS message queue. For a datagram that came
// in fragments, the packet and IPv4 headers are those of the fragment that completed it. The router may rewrite
// payload bytes in place, so the payload is not read-only.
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
    std::shared_ptr<std::vector<uint8_t>> payload; // length - 8 bytes, from the RTPS message header on
    // The samples it carries (its DATA, DATA_BATCH and DATA_SESSION submessages) as a capture file's reader counted
    // them when it queued it, what it weighs in the file's backlog until the router takes it; 0 from a live capture.
    uint32_t samples = 0;
};
