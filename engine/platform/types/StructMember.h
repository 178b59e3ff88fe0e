#pragma once
#include "platform/types/TypePtr.h"

#include <cstdint>
#include <string>

namespace platform {

// Member id left for the builder to assign: the previous member's id + 1, the first member continuing after the
// base type's last member, or 0.
inline constexpr uint32_t AUTO_MEMBER_ID = 0xFFFFFFFFu;

struct StructMember {
    std::string name;
    TypePtr type; // as declared (may be an alias)
    uint32_t id = AUTO_MEMBER_ID;
    bool isKey = false;
    bool isOptional = false;
};

} // namespace platform
