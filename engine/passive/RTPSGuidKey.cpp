#include "passive/RTPSGuidKey.h"

#include <stdexcept>

#include "dissection/DissectorHelperFunctions.h"

namespace {

// The value of one hex digit; a GUID text holds nothing else.
int HexDigitValue(char c) {
    const int value = DissectorHelperFunctions::HexDigitValue(c);
    if (value < 0) {
        throw std::invalid_argument("Invalid input string");
    }
    return value;
}

uint32_t LittleEndianWord(const std::array<uint8_t, 16>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint32_t BigEndianWord(const std::array<uint8_t, 16>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
}

} // namespace

RTPSGuidKey MakeRTPSGuidKey(const std::array<uint8_t, 16>& guid) {
    return RTPSGuidKey(LittleEndianWord(guid, 0), LittleEndianWord(guid, 4), LittleEndianWord(guid, 8),
                       BigEndianWord(guid, 12));
}

std::array<uint8_t, 16> ParseGuidText(const std::string& text) {
    // A 33rd digit would have no byte to go to; a text that long is not a GUID.
    if (text.size() > 33) {
        throw std::invalid_argument("Invalid input string");
    }
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes[i / 2] = static_cast<uint8_t>(HexDigitValue(text[i]) << 4 | HexDigitValue(text[i + 1]));
    }
    return bytes;
}
