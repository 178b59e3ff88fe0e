#pragma once
#include "platform/types/TypeKind.h"

#include <cstdint>

namespace platform {

class DynamicType;

// Where a structure member lives inside a DynamicData: primitives and enumerations in the structure's byte block at
// `offset`, everything else as child number `offset` (0-based). Optional members keep a presence byte in the block.
struct MemberSlot {
    static constexpr uint32_t NO_PRESENCE = 0xFFFFFFFFu;
    TypeKind kind = TypeKind::NONE;        // alias-resolved kind
    const DynamicType* resolved = nullptr; // alias-resolved type
    uint32_t offset = 0;
    uint32_t presenceOffset = NO_PRESENCE; // byte block offset of the presence flag of an optional member
    bool inBlock = false;                  // primitive or enumeration
};

} // namespace platform
