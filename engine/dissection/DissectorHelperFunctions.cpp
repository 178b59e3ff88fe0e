#include "dissection/DissectorHelperFunctions.h"

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
}

void DissectorHelperFunctions::AppendHex(std::string& out, const uint8_t* bytes, size_t count) {
    const size_t start = out.size();
    out.resize(start + 2 * count);
    WriteHex(out.data() + start, bytes, count);
}

char* DissectorHelperFunctions::WriteHex(char* out, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 0x0F];
    }
    return out;
}

int DissectorHelperFunctions::HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string_view DissectorHelperFunctions::ByteArrayToHexStringWithNotation(const uint8_t* bytes, size_t count,
                                                                            char* out) {
    out[0] = '0';
    out[1] = 'x';
    return std::string_view(out, static_cast<size_t>(WriteHex(out + 2, bytes, count) - out));
}

std::string DissectorHelperFunctions::NumberToHexString(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    std::string text;
    AppendHex(text, bytes, 4);
    return text;
}
