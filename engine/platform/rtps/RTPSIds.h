#pragma once
// The DDS-RTPS wire ids that the capture decoders, the passive router and discovery processors, and the platform's
// rewriting of discovery announcements all read: kept here once so that they cannot disagree.
#include <cstddef>
#include <cstdint>
#include <string>

// Sizes of the message header (protocol id, version, vendor id, GUID prefix) and of a submessage header.
namespace RTPSLayout {

inline constexpr size_t MESSAGE_HEADER_SIZE = 20;
inline constexpr size_t SUBMESSAGE_HEADER_SIZE = 4;

} // namespace RTPSLayout

// Submessage ids and flag bits, with the names that log lines give the ids.
namespace RTPSSubmessageKinds {

inline constexpr uint8_t PAD = 0x01;
inline constexpr uint8_t INFO_TS = 0x09;
inline constexpr uint8_t DATA_SESSION = 0x14;
inline constexpr uint8_t DATA = 0x15;
inline constexpr uint8_t DATA_FRAG = 0x16;
inline constexpr uint8_t DATA_BATCH = 0x18;

// Flag bits of the flags byte (offset 1 of every submessage).
inline constexpr uint8_t FLAG_LITTLE_ENDIAN = 0x01; // E
inline constexpr uint8_t FLAG_INLINE_QOS = 0x02;    // Q of DATA and DATA_BATCH
inline constexpr uint8_t FLAG_INVALIDATE = 0x02;    // I of INFO_TS
inline constexpr uint8_t FLAG_DATA = 0x04;          // D of DATA
inline constexpr uint8_t FLAG_KEY = 0x08;           // K of DATA

// "SUBMESSAGE_..." for the ids of the table, empty for every other id.
std::string Name(uint8_t id);

} // namespace RTPSSubmessageKinds

// Parameter ids of parameter lists (inline QoS, participant and endpoint announcements).
namespace RTPSParameterIds {

inline constexpr uint16_t PID_SENTINEL = 0x0001;
inline constexpr uint16_t PID_PARTICIPANT_LEASE_DURATION = 0x0002;
inline constexpr uint16_t PID_TOPIC_NAME = 0x0005;
inline constexpr uint16_t PID_TYPE_NAME = 0x0007;
inline constexpr uint16_t PID_DOMAIN_ID = 0x000f;
inline constexpr uint16_t PID_PROTOCOL_VERSION = 0x0015;
inline constexpr uint16_t PID_PARTICIPANT_GUID = 0x0050;
inline constexpr uint16_t PID_ENDPOINT_GUID = 0x005a;
inline constexpr uint16_t PID_ENTITY_NAME = 0x0062;
inline constexpr uint16_t PID_KEY_HASH = 0x0070;
inline constexpr uint16_t PID_STATUS_INFO = 0x0071;
inline constexpr uint16_t PID_DATA_REPRESENTATION = 0x0073;
// Vendor-specific ids (the high bit set) that some vendors send instead of, or beside, the standard ones.
inline constexpr uint16_t PID_PRODUCT_VERSION = 0x8000;
inline constexpr uint16_t PID_VENDOR_DOMAIN_ID = 0x800f;

} // namespace RTPSParameterIds

// Entity ids, read as big-endian numbers as the DDS-RTPS tables write them (the SPDP writer 00 01 00 c2 is
// 0x000100c2).
namespace RTPSEntityIds {

inline constexpr uint32_t PARTICIPANT = 0x000001c1;
inline constexpr uint32_t SPDP_PARTICIPANT_WRITER = 0x000100c2;
inline constexpr uint32_t SEDP_PUBLICATIONS_WRITER = 0x000003c2;
inline constexpr uint32_t SEDP_SUBSCRIPTIONS_WRITER = 0x000004c2;

} // namespace RTPSEntityIds
