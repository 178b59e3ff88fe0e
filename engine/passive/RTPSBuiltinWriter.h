#pragma once
// The built-in discovery writers of DDS-RTPS whose announcements the passive engine decodes, by entity id
// (RTPSEntityIds).
#include <cstdint>
#include <string_view>

// What a built-in writer announces, which is where the router sends its DATA submessages.
enum class RTPSAnnouncement : uint8_t { PARTICIPANT, PUBLICATION, SUBSCRIPTION };

struct RTPSBuiltinWriter {
    uint32_t id;
    std::string_view name;
    RTPSAnnouncement announces;
};

// The row of the writer with this entity id; null for every other writer.
const RTPSBuiltinWriter* FindBuiltinWriter(uint32_t entityId);
