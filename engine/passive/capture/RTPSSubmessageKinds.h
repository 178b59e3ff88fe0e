#pragma once
#include <cstdint>
#include <string>

// DDS-RTPS submessage ids and flag bits as the passive decoders use them, with the names that log lines give them.
namespace RTPSSubmessageKinds {

constexpr uint8_t PAD = 0x01;
constexpr uint8_t INFO_TS = 0x09;
constexpr uint8_t DATA_SESSION = 0x14;
constexpr uint8_t DATA = 0x15;
constexpr uint8_t DATA_FRAG = 0x16;
constexpr uint8_t DATA_BATCH = 0x18;

// Flag bits of the flags byte (offset 1 of every submessage).
constexpr uint8_t FLAG_LITTLE_ENDIAN = 0x01; // E
constexpr uint8_t FLAG_INLINE_QOS = 0x02;    // Q of DATA and DATA_BATCH
constexpr uint8_t FLAG_INVALIDATE = 0x02;    // I of INFO_TS
constexpr uint8_t FLAG_DATA = 0x04;          // D of DATA
constexpr uint8_t FLAG_KEY = 0x08;           // K of DATA

// "SUBMESSAGE_..." for the ids of the table, empty for every other id.
std::string Name(uint8_t id);

} // namespace RTPSSubmessageKinds
