#pragma once
#include <array>
#include <cstdint>

namespace platform {

// An RTPS GUID: 12-byte prefix then 4-byte entity id, bytes in wire order.
struct Guid {
    std::array<uint8_t, 16> bytes{};
    friend bool operator==(const Guid&, const Guid&) = default;
};

} // namespace platform
