#pragma once
// A FLOAT128 value kept as its 16 bytes in native byte order: the engine never computes with it, it only moves it.
#include <array>
#include <cstddef>

namespace platform {

struct Float128 {
    std::array<std::byte, 16> bytes{};
    friend bool operator==(const Float128&, const Float128&) = default;
};

} // namespace platform
