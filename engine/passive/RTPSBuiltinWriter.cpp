#include "passive/RTPSBuiltinWriter.h"

#include <array>

#include "platform/rtps/RTPSIds.h"

namespace {

constexpr std::array<RTPSBuiltinWriter, 3> TABLE{{
    {RTPSEntityIds::SPDP_PARTICIPANT_WRITER, "ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER", RTPSAnnouncement::PARTICIPANT},
    {RTPSEntityIds::SEDP_PUBLICATIONS_WRITER, "ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER",
     RTPSAnnouncement::PUBLICATION},
    {RTPSEntityIds::SEDP_SUBSCRIPTIONS_WRITER, "ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER",
     RTPSAnnouncement::SUBSCRIPTION},
}};

} // namespace

const RTPSBuiltinWriter* FindBuiltinWriter(uint32_t entityId) {
    for (const RTPSBuiltinWriter& row : TABLE) {
        if (row.id == entityId) {
            return &row;
        }
    }
    return nullptr;
}
