/*
 * Converts the text of XML values to integers and booleans. Both parsers first trim surrounding
 * XML white space, then require the whole remainder to match, and report bad input as an empty
 * optional, leaving the error message to the caller.
 */
#include "platform/xml/XmlValues.h"

#include <charconv>

namespace platform {
namespace {

// Folds only ASCII letters, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string_view TrimXmlSpace(std::string_view text) {
    constexpr std::string_view SPACE = " \t\r\n";
    const size_t first = text.find_first_not_of(SPACE);
    // Blank text must return here, since substr would throw when given npos.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

std::optional<int64_t> ParseXmlInteger(std::string_view text) {
    text = TrimXmlSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The sign is already gone, so "-0x10" gives -16. A bare "0x" stays decimal and fails at the
    // x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    // Parsing unsigned rejects a second sign, as in "--5"; the end check rejects trailing
    // characters, as in "12a".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    constexpr uint64_t LIMIT = static_cast<uint64_t>(INT64_MAX);
    if (negative) {
        if (magnitude > LIMIT + 1) {
            return std::nullopt;
        }
        // INT64_MIN has a magnitude one above INT64_MAX, so it cannot be made by negating a
        // positive int64_t.
        return magnitude == LIMIT + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > LIMIT) {
        return std::nullopt;
    }
    return static_cast<int64_t>(magnitude);
}

std::optional<bool> ParseXmlBoolean(std::string_view text) {
    text = TrimXmlSpace(text);
    if (text == "1" || EqualsIgnoringCase(text, "true")) {
        return true;
    }
    if (text == "0" || EqualsIgnoringCase(text, "false")) {
        return false;
    }
    return std::nullopt;
}

} // namespace platform
