#pragma once
#include <cstdint>

// The 8 bytes of a UDP header as they lie in a captured datagram.
struct osi_udp_header {
    uint8_t bytes[8];
};

// The decoded UDP header of a captured datagram, numbers in host order; the checksum is not verified.
class UDPHeader {
public:
    UDPHeader() = default;
    explicit UDPHeader(const osi_udp_header* header);
    ~UDPHeader();
    UDPHeader(const UDPHeader&) = delete;
    UDPHeader& operator=(const UDPHeader&) = delete;

    uint16_t src_port = 0;
    uint16_t dst_port = 0;
    uint16_t length = 0; // the 8-byte header included
    uint16_t crc = 0;
};
