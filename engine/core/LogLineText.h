#pragma once
#include <string>
#include <string_view>

// The text of a log record as the log file writes it: one record, one line. Records quote what others send
// (captured names, file contents), so control characters, DEL, C1 controls, the Unicode line and paragraph
// separators and bytes that are not UTF-8 are written as escapes ("\n", "\r", "\t", "\xNN" per byte); every other
// character, valid UTF-8 included, stays as it is.
class LogLineText {
public:
    LogLineText() = delete;

    // Whether Escape would change the text; false for the usual record, which is then written as it is.
    static bool NeedsEscaping(std::string_view text);
    static std::string Escape(std::string_view text);

    // The longest message a record writes, in bytes before escaping.
    static constexpr size_t kMaxMessageBytes = 4096;
    // The part of text a record writes: all of it up to kMaxMessageBytes, else its start up to a character boundary
    // at or below that many bytes.
    static std::string_view Kept(std::string_view text);
};
