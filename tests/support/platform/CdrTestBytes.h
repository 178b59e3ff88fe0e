#pragma once
// Hex text to bytes for CDR fixtures: "0001 0000 ff" -> {0x00, 0x01, 0x00, 0x00, 0xff}; blanks are ignored.
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace cdr_test {

inline std::vector<std::byte> Hex(std::string_view text) {
    std::vector<std::byte> bytes;
    int high = -1;
    for (const char c : text) {
        int nibble;
        if (c >= '0' && c <= '9') nibble = c - '0';
        else if (c >= 'a' && c <= 'f') nibble = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') nibble = c - 'A' + 10;
        else if (c == ' ' || c == '|') continue;
        else throw std::invalid_argument("not a hex digit in fixture");
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<std::byte>(high << 4 | nibble));
            high = -1;
        }
    }
    return bytes;
}

} // namespace cdr_test
