#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "passive/capture/IPHeader.h"
#include "passive/capture/PacketHeader.h"

// One received IPv4 fragment waiting for the rest of its datagram: the frame's headers and a copy of the fragment's
// data (the bytes behind the IPv4 header, total_len - header_length of them).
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
