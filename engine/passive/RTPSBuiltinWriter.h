#pragma once
// The built-in discovery writers of DDS-RTPS whose announcements the passive engine decodes. Entity ids read as
// big-endian numbers, as the DDS-RTPS tables write them (the SPDP writer 00 01 00 c2 is 0x000100c2).
#include <cstdint>
#include <string_view>

// What a built-in writer announces, which is where the router sends its DATA submessages.
enum class RTPSAnnouncement : uint8_t { PARTICIPANT, PUBLICATION, SUBSCRIPTION };

struct RTPSBuiltinWriter {
    uint32_t id;
    std::string_view name;
    RTPSAnnouncement announces;
};

inline constexpr uint32_t SPDP_PARTICIPANT_WRITER = 0x000100c2;
inline constexpr uint32_t SEDP_PUBLICATIONS_WRITER = 0x000003c2;
inline constexpr uint32_t SEDP_SUBSCRIPTIONS_WRITER = 0x000004c2;

// The row of the writer with this entity id; null for every other writer.
const RTPSBuiltinWriter* FindBuiltinWriter(uint32_t entityId);
