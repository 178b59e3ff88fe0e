#pragma once
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "EngineEnumerations.h"

// Text forms of identifiers, numbers and booleans shared by the dissectors.
class DissectorHelperFunctions {
public:
    DissectorHelperFunctions() = delete;

    // "0x" followed by two lower-case hex digits per byte, in stored order (GUIDs, instance handles), written at out
    // (2 + 2 * count chars, so that a GUID's text needs no heap); returns the text there.
    static std::string_view ByteArrayToHexStringWithNotation(const uint8_t* bytes, size_t count, char* out);
    // Exactly 8 lower-case hex digits, zero-padded, no "0x" (entity ids).
    static std::string NumberToHexString(uint32_t value);
    // Appends two lower-case hex digits per byte.
    static void AppendHex(std::string& out, const uint8_t* bytes, size_t count);
    // Writes two lower-case hex digits per byte at out (2 * count chars); returns the end of what it wrote.
    static char* WriteHex(char* out, const uint8_t* bytes, size_t count);
    // The value of one hex digit of either case; -1 for any other character.
    static int HexDigitValue(char c);

    // An integer in decimal. Inline, as both are written for every value of a sample.
    template <typename T>
    static std::string Decimal(T value) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        return std::string(digits, result.ptr);
    }
    // A boolean as the format writes it: "TRUE" / "FALSE", "1" / "0", nothing for any other format.
    static std::string_view BooleanText(bool value, Zendrix::BooleanFormat format) {
        switch (format) {
        case Zendrix::BooleanFormat::STRING:
            return value ? "TRUE" : "FALSE";
        case Zendrix::BooleanFormat::NUMERIC:
            return value ? "1" : "0";
        default:
            return {};
        }
    }
};
