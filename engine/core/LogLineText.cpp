#include "core/LogLineText.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 character at the start of text that may stand in a log line, or 0 when the first
// byte is to be escaped: an ASCII control or DEL, a byte that starts no valid sequence (overlong forms and
// surrogates included), a C1 control (U+0080..U+009F) or U+2028 / U+2029.
size_t PrintableCharacter(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t first = byte(0);
    if (first < 0x80) {
        return first >= 0x20 && first != 0x7f ? 1 : 0;
    }
    size_t length = 0;
    uint32_t code = 0;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
        code = first & 0x1fu;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        code = first & 0x0fu;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        code = first & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        code = code << 6 | (byte(i) & 0x3fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool unusable =
        code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code <= 0x9f || code == 0x2028 || code == 0x2029;
    return overlong || unusable ? 0 : length;
}

} // namespace

bool LogLineText::NeedsEscaping(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            ++i;
            continue;
        }
        const size_t length = PrintableCharacter(text.substr(i));
        if (length == 0) {
            return true;
        }
        i += length;
    }
    return false;
}

std::string LogLineText::Escape(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        const size_t length = PrintableCharacter(text.substr(i));
        if (length != 0) {
            escaped.append(text.substr(i, length));
            i += length;
            continue;
        }
        const auto byte = static_cast<uint8_t>(text[i++]);
        switch (byte) {
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += "\\x";
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0x0f];
        }
    }
    return escaped;
}

std::string_view LogLineText::Kept(std::string_view text) {
    if (text.size() <= kMaxMessageBytes) {
        return text;
    }
    // Back over UTF-8 continuation bytes, at most three, so that no character is split.
    size_t end = kMaxMessageBytes;
    for (int back = 0; back < 3 && (static_cast<uint8_t>(text[end]) & 0xc0) == 0x80; ++back) {
        --end;
    }
    return text.substr(0, end);
}
