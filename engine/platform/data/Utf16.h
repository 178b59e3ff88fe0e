#pragma once
// Conversion between UTF-8 text and the UTF-16 code units of DDS wide strings.
#include <string>
#include <string_view>

namespace platform {

// Exact for valid UTF-8; throws std::runtime_error naming the byte offset of malformed input (bad lead or
// continuation byte, overlong form, surrogate code point, value above U+10FFFF, cut-off sequence).
std::u16string Utf8ToUtf16(std::string_view text);

// Exact for valid UTF-16. Wide strings come from the wire, so an unpaired surrogate becomes U+FFFD rather than
// failing the sample.
std::string Utf16ToUtf8(std::u16string_view units);

// True when the units hold no unpaired surrogate.
bool IsValidUtf16(std::u16string_view units);

} // namespace platform
