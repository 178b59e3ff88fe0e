#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// How a structure or union may evolve, which decides its XCDR encoding.
enum class Extensibility : uint8_t { FINAL = 0, APPENDABLE = 1, MUTABLE = 2 };

std::string_view ExtensibilityName(Extensibility extensibility); // "final", "appendable", "mutable"

} // namespace platform
