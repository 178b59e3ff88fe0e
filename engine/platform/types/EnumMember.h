#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct EnumMember {
    std::string name;
    int32_t ordinal = 0;
};

} // namespace platform
