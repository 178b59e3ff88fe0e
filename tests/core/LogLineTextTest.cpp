// The text of a log record as the log file writes it: outside text cannot break a record into lines.
#include <gtest/gtest.h>

#include <string>

#include "core/LogLineText.h"

namespace {

TEST(LogLineTextTest, ControlCharactersAndBytesThatAreNotUtf8AreEscaped) {
    const struct {
        std::string text, written;
    } rows[] = {
        {"Dissected a.pcap: 6 user samples", "Dissected a.pcap: 6 user samples"},
        {"topic\n[fatal] FORGED", "topic\\n[fatal] FORGED"},
        {"a\rb\tc", "a\\rb\\tc"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"bell\x07 del\x7f esc\x1b", "bell\\x07 del\\x7f esc\\x1b"},
        {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x93\xa6", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x93\xa6"}, // UTF-8 stays
        {"lone \xff\xfe", "lone \\xff\\xfe"},
        {"cut \xe6\x97", "cut \\xe6\\x97"},
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"c1 \xc2\x85 ls \xe2\x80\xa8 ps \xe2\x80\xa9", "c1 \\xc2\\x85 ls \\xe2\\x80\\xa8 ps \\xe2\\x80\\xa9"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LogLineText::NeedsEscaping(row.text), row.text != row.written) << row.written;
        EXPECT_EQ(LogLineText::Escape(row.text), row.written);
    }
}

} // namespace
