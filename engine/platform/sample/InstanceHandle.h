#pragma once
#include <array>
#include <cstdint>

namespace platform {

// Handle of an instance or a writer: its 16-byte key hash (or GUID).
struct InstanceHandle {
    std::array<uint8_t, 16> keyHash{};
    uint32_t length = 16;
    bool valid = false;
    friend bool operator==(const InstanceHandle&, const InstanceHandle&) = default;
};

} // namespace platform
