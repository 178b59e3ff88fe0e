/*
 * Checks the UTF-8 and UTF-16 conversions in both directions, running tables of cases through a
 * loop. Well-formed text must come back exactly, and malformed UTF-8 must raise an exception whose
 * text gives a byte offset. Malformed UTF-16 is tolerated instead: a lone surrogate turns into
 * U+FFFD, and IsValidUtf16 is what tells such text apart.
 */
#include "platform/data/Utf16.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

TEST(Utf16, TextsOfEveryUtf8LengthConvertExactlyBothWays) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // The explicit length 3 keeps what follows the NUL, where a bare literal would end at "a".
    // U+1F600 minus 0x10000 is 0xF600, which splits into the pair D83D DE00.
    const Case cases[] = {
        {"empty", "", u""},
        {"ASCII with NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two-byte", "h\xC3\xA9", u"h\u00e9"},
        {"three-byte", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4e2d\u6587"},
        {"four-byte as a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"last before surrogates and first after", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
        EXPECT_TRUE(IsValidUtf16(c.utf16)) << c.what;
    }
}

TEST(Utf16, MalformedUtf8IsRefusedAtItsByteOffset) {
    struct Case {
        std::string text;
        const char* message;
    };
    // A wrong continuation byte is reported at its own position, so C3 before '(' fails at 1;
    // cut-off and overlong sequences are reported at their lead byte.
    const Case cases[] = {
        {"ab\x80", "Invalid UTF-8 text at byte 2: not a lead byte"},
        {"a\xC3", "Invalid UTF-8 text at byte 1: the sequence is cut off"},
        {"\xC3(", "Invalid UTF-8 text at byte 1: not a continuation byte"},
        {"\xC0\xAF", "Invalid UTF-8 text at byte 0: overlong form"},
        {"\xE0\x80\xAF", "Invalid UTF-8 text at byte 0: overlong form"},
        {"x\xED\xA0\x80", "Invalid UTF-8 text at byte 1: surrogate code point"},
        {"\xF4\x90\x80\x80", "Invalid UTF-8 text at byte 0: code point above U+10FFFF"},
        {"\xF8\x88\x80\x80\x80", "Invalid UTF-8 text at byte 0: not a lead byte"},
    };
    for (const auto& c : cases) {
        try {
            Utf8ToUtf16(c.text);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(Utf16, UnpairedSurrogatesFromTheWireBecomeReplacementCharacters) {
    const std::u16string lone_high{u'a', char16_t(0xD83D), u'b'};
    const std::u16string lone_low{char16_t(0xDE00)};
    const std::u16string high_at_end{u'a', char16_t(0xD83D)};
    // The literal is split because the hex escape would otherwise swallow the b as another digit.
    EXPECT_EQ(Utf16ToUtf8(lone_high), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(Utf16ToUtf8(lone_low), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(high_at_end), "a\xEF\xBF\xBD");
    EXPECT_FALSE(IsValidUtf16(lone_high));
    EXPECT_FALSE(IsValidUtf16(lone_low));
    EXPECT_FALSE(IsValidUtf16(high_at_end));
}
