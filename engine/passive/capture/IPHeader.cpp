/*
 * Decodes the fixed part of an IPv4 header into plain numbers and dotted text, building the values
 * byte by byte so that neither alignment nor the machine's byte order matters.
 */
#include "passive/capture/IPHeader.h"

#include "core/Logger.h"

namespace {

uint16_t ReadBigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

std::string DottedDecimal(const uint8_t* bytes) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i != 0) {
            text += '.';
        }
        text += std::to_string(bytes[i]);
    }
    return text;
}

} // namespace

IPHeader::IPHeader(const osi_ip_header* header) {
    const uint8_t* b = header->bytes;
    version = static_cast<uint8_t>(b[0] >> 4);
    // The low four bits count 32-bit words: 0x45 gives version 4 and 5 * 4 = 20 bytes.
    header_length = static_cast<uint32_t>(b[0] & 0x0F) * 4;
    tos = b[1];
    total_len = ReadBigEndian16(b + 2);
    identification = ReadBigEndian16(b + 4);
    const uint16_t flagsAndOffset = ReadBigEndian16(b + 6);
    reserved_flag = static_cast<uint8_t>((flagsAndOffset >> 15) & 1);
    dont_fragment_flag = static_cast<uint8_t>((flagsAndOffset >> 14) & 1);
    more_fragments_flag = static_cast<uint8_t>((flagsAndOffset >> 13) & 1);
    // The shift turns units of 8 bytes into bytes and the cast drops the three flag bits: 0x20B9
    // becomes 0x105C8, then 0x05C8, 1480 bytes.
    fragment_offset = static_cast<uint16_t>(flagsAndOffset << 3);
    ttl = b[8];
    protocol = b[9] == 17 ? UDP : OTHER;
    crc = ReadBigEndian16(b + 10);
    src_ip = DottedDecimal(b + 12);
    dst_ip = DottedDecimal(b + 16);
}

IPHeader::~IPHeader() { ZLOG_TRACE << "~IPHeader"; }
