#pragma once
// Readers of the plain values written in DDS-XML attributes and texts.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

std::string_view TrimXmlSpace(std::string_view text);

// Decimal or 0x-hexadecimal integer with an optional sign, surrounded by blanks at most; none otherwise.
std::optional<int64_t> ParseXmlInteger(std::string_view text);

// "true"/"false"/"1"/"0", any letter case; none otherwise.
std::optional<bool> ParseXmlBoolean(std::string_view text);

} // namespace platform
