#pragma once
#include <cstdint>
#include <string>

// The fixed 20-byte part of an IPv4 header as it lies in a captured frame; all multi-byte fields big-endian.
struct osi_ip_header {
    uint8_t bytes[20];
};

// The decoded IPv4 header of a captured datagram, numbers in host order. Decoding reads exactly the 20 fixed bytes
// and checks nothing (version, length and checksum are reported as found); options are not decoded.
class IPHeader {
public:
    enum Protocol : int32_t { UDP = 0, OTHER = 3 };

    IPHeader() = default;
    explicit IPHeader(const osi_ip_header* header);
    ~IPHeader();
    IPHeader(const IPHeader&) = delete;
    IPHeader& operator=(const IPHeader&) = delete;

    uint8_t version = 0;
    uint32_t header_length = 0; // bytes
    uint8_t tos = 0;
    uint16_t total_len = 0;
    uint16_t identification = 0;
    uint8_t reserved_flag = 0;
    uint8_t dont_fragment_flag = 0;
    uint8_t more_fragments_flag = 0;
    uint16_t fragment_offset = 0; // bytes
    uint16_t ttl = 0;
    int32_t protocol = OTHER;
    uint16_t crc = 0;
    std::string src_ip;
    std::string dst_ip;
};
