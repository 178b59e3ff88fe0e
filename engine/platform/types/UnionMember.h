#pragma once
#include "platform/types/StructMember.h"
#include "platform/types/TypePtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct UnionMember {
    std::string name;
    TypePtr type; // as declared (may be an alias)
    std::vector<int32_t> labels; // explicit labels in declaration order; may be empty for the default case
    bool isDefault = false;      // selected when the discriminator matches no label
    uint32_t id = AUTO_MEMBER_ID;
};

} // namespace platform
