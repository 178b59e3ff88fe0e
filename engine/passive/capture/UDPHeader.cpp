/*
 * Decodes a UDP header's big-endian fields into host order; port bytes 01 BB become 443.
 */
#include "passive/capture/UDPHeader.h"

#include "core/Logger.h"

// Reads all 8 bytes without checking the pointer.
UDPHeader::UDPHeader(const osi_udp_header* header) {
    const uint8_t* b = header->bytes;
    src_port = static_cast<uint16_t>((b[0] << 8) | b[1]);
    dst_port = static_cast<uint16_t>((b[2] << 8) | b[3]);
    length = static_cast<uint16_t>((b[4] << 8) | b[5]);
    crc = static_cast<uint16_t>((b[6] << 8) | b[7]);
}

UDPHeader::~UDPHeader() { ZLOG_TRACE << "~UDPHeader"; }
