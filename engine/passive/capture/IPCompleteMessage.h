#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "passive/capture/IPHeader.h"
#include "passive/capture/PacketHeader.h"

// One reassembled IPv4 datagram: the frame and header of its last fragment, and the data of all fragments in offset
// order, beginning with the UDP header.
class IPCompleteMessage {
public:
    IPCompleteMessage(std::shared_ptr<PacketHeader> packetHeader, std::shared_ptr<IPHeader> ipHeader,
                      std::shared_ptr<std::vector<uint8_t>> payload);
    ~IPCompleteMessage();
    IPCompleteMessage(const IPCompleteMessage&) = delete;
    IPCompleteMessage& operator=(const IPCompleteMessage&) = delete;

    std::shared_ptr<PacketHeader> packet_header;
    std::shared_ptr<IPHeader> ip_header;
    std::shared_ptr<std::vector<uint8_t>> payload;
};
