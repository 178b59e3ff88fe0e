#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "passive/capture/IPHeader.h"
#include "passive/capture/PacketHeader.h"

// One received IPv4 fragment, held by the reassembly until its datagram is complete or dropped: its frame, its
// header and a copy of its data (total_len - header_length bytes behind the header).
class IPFragment {
public:
    IPFragment(std::shared_ptr<PacketHeader> packetHeader, std::shared_ptr<IPHeader> ipHeader,
               std::shared_ptr<std::vector<uint8_t>> payload);
    ~IPFragment();
    IPFragment(const IPFragment&) = delete;
    IPFragment& operator=(const IPFragment&) = delete;

    std::shared_ptr<PacketHeader> packet_header;
    std::shared_ptr<IPHeader> ip_header;
    std::shared_ptr<std::vector<uint8_t>> payload;
};
