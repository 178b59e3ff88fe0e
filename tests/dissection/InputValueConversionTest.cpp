/*
 * Pins how DynamicDataInjector turns input text into numbers, characters and booleans. Successful
 * conversions go through Convert, while failures go through ErrorOf and BoolErrorOf, which turn
 * the thrown runtime_error into its message so that whole messages can be compared. Empty input is
 * no failure: it gives the zero value of the requested type and a debug log line naming the field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "dissection/DynamicDataInjector.h"
#include "support/CapturedLog.h"

namespace {

// A failed conversion throws through this helper and fails the test, so it suits only input that
// is expected to convert.
template <typename T>
T Convert(const std::string& text) {
    return DynamicDataInjector::InputToValue<T>(text, "field");
}

// The converted value is dropped and only the failure counts. A conversion that succeeds yields
// "no error", which then differs from the expected message. The standard library's
// invalid_argument and out_of_range are logic_errors, so they would escape this handler: the
// injector has to rethrow them as runtime_error.
template <typename T>
std::string ErrorOf(const std::string& text) {
    try {
        DynamicDataInjector::InputToValue<T>(text, "f");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

std::string BoolErrorOf(const std::string& text) {
    try {
        DynamicDataInjector::InputToValueBool(text, "f");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(InputValueConversion, EmptyTextYieldsZeroOfEveryKind) {
    EXPECT_EQ(Convert<short>(""), 0);
    EXPECT_EQ(Convert<int>(""), 0);
    EXPECT_EQ(Convert<unsigned int>(""), 0u);
    EXPECT_EQ(Convert<long>(""), 0);
    EXPECT_EQ(Convert<unsigned long>(""), 0u);
    EXPECT_EQ(Convert<float>(""), 0.0f);
    EXPECT_EQ(Convert<double>(""), 0.0);
    EXPECT_EQ(Convert<unsigned char>(""), 0);
    EXPECT_EQ(Convert<char>(""), '\0');
    EXPECT_EQ(Convert<unsigned short>(""), 0);
    EXPECT_FALSE(DynamicDataInjector::InputToValueBool("", "field"));
    EXPECT_TRUE(DynamicDataInjector::isInputEmpty("", "field"));
    // Only text of length zero is empty; a single blank already counts as input.
    EXPECT_FALSE(DynamicDataInjector::isInputEmpty(" ", "field"));
}

TEST(InputValueConversion, LeadingNumberIsReadAndTrailingTextIgnored) {
    EXPECT_EQ(Convert<int>(" 42"), 42);
    EXPECT_EQ(Convert<int>("42 apples"), 42);
    EXPECT_EQ(Convert<int>("12abc"), 12);
    // Integers are read in base 10, so reading stops at the 'x' and leaves 0. In the same way
    // "1e3" stops at the 'e' and gives 1, while the double below takes the exponent and gives
    // 1000.
    EXPECT_EQ(Convert<int>("0x1A"), 0);
    EXPECT_EQ(Convert<int>("1e3"), 1);
    // This limit and the next one hold where long has 64 bits.
    EXPECT_EQ(Convert<long>("-9223372036854775808"), std::numeric_limits<long>::min());
    EXPECT_EQ(Convert<unsigned long>("18446744073709551615"), std::numeric_limits<unsigned long>::max());
    EXPECT_DOUBLE_EQ(Convert<double>("1e3"), 1000.0);
    EXPECT_FLOAT_EQ(Convert<float>("1.5"), 1.5f);
}

// The text is read into a wider type first and then cut down: 70000 - 65536 = 4464, 40000 - 65536
// = -25536, and 300 - 256 = 44. A value is an error only if it does not fit the wider type.
TEST(InputValueConversion, IntegersAreNarrowedByKeepingTheLowBits) {
    EXPECT_EQ(Convert<short>("70000"), 4464);
    EXPECT_EQ(Convert<short>("40000"), -25536);
    EXPECT_EQ(Convert<unsigned short>("-1"), 65535);
    EXPECT_EQ(Convert<unsigned char>("300"), 44);
    EXPECT_EQ(Convert<unsigned int>("-1"), 4294967295u);
    // 4294967297 is 2^32 + 1, so the low 32 bits hold 1.
    EXPECT_EQ(Convert<int>("4294967297"), 1);
}

TEST(InputValueConversion, FloatingSpecialValuesAreRead) {
    EXPECT_TRUE(std::isnan(Convert<float>("nan")));
    EXPECT_TRUE(std::isinf(Convert<float>("inf")));
    EXPECT_TRUE(std::isinf(Convert<double>("-inf")));
}

// Each message ends with the what() text of the inner exception, here the bare name of the
// standard function that failed. It thereby shows which wider type is used: int and short go
// through stol, unsigned int and unsigned short through stoul.
TEST(InputValueConversion, UnreadableTextNamesTheFieldAndTheConversion) {
    struct Case {
        std::string text;
        std::string error;
        std::string expected;
    };
    // The numeric texts lie just outside what the reading function can hold: 1e39 is above the
    // largest float, 1e-50 below the smallest one, and 10000000000 does not fit the int that stoi
    // returns. For char the inner exception is the injector's own range message, so the text and
    // the field appear twice.
    const Case cases[] = {
        {"abc", ErrorOf<int>("abc"), "Erroneous value 'abc' provided for field 'f' Error = stol"},
        {"20 digits", ErrorOf<int>("12345678901234567890"),
         "Erroneous value '12345678901234567890' provided for field 'f' Error = stol"},
        {"short", ErrorOf<short>("x"), "Erroneous value 'x' provided for field 'f' Error = stol"},
        {"uint", ErrorOf<unsigned int>("x"), "Erroneous value 'x' provided for field 'f' Error = stoul"},
        {"ushort", ErrorOf<unsigned short>("x"), "Erroneous value 'x' provided for field 'f' Error = stoul"},
        {"long", ErrorOf<long>("99999999999999999999"),
         "Erroneous value '99999999999999999999' provided for field 'f' Error = stoll"},
        {"ulong", ErrorOf<unsigned long>("x"), "Erroneous value 'x' provided for field 'f' Error = stoull"},
        {"float over", ErrorOf<float>("1e39"), "Erroneous value '1e39' provided for field 'f' Error = stof"},
        {"float under", ErrorOf<float>("1e-50"), "Erroneous value '1e-50' provided for field 'f' Error = stof"},
        {"double", ErrorOf<double>("1e400"), "Erroneous value '1e400' provided for field 'f' Error = stod"},
        {"uchar", ErrorOf<unsigned char>("10000000000"),
         "Erroneous value '10000000000' provided for field 'f' Error = stoi"},
        {"char", ErrorOf<char>("ab"),
         "Erroneous value 'ab' provided for field 'f' Error = Out of range value 'ab' provided for field 'f'. Can "
         "only provide a single charecter as input."},
        {"char digits", ErrorOf<char>("65"),
         "Erroneous value '65' provided for field 'f' Error = Out of range value '65' provided for field 'f'. Can "
         "only provide a single charecter as input."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error, c.expected) << c.text;
    }
}

// A digit stays the character '5' and does not become the number 5.
TEST(InputValueConversion, CharacterIsTakenAsItIsWritten) {
    EXPECT_EQ(Convert<char>("a"), 'a');
    EXPECT_EQ(Convert<char>("5"), '5');
}

TEST(InputValueConversion, BooleanWordsAndDigits) {
    for (const char* text : {"TRUE", "true", "True", "tRuE", "1"}) {
        EXPECT_TRUE(DynamicDataInjector::InputToValueBool(text, "f")) << text;
    }
    for (const char* text : {"FALSE", "false", "0"}) {
        EXPECT_FALSE(DynamicDataInjector::InputToValueBool(text, "f")) << text;
    }
    EXPECT_EQ(BoolErrorOf("2"), "Erroneous value '2' provided for a boolean field 'f");
    EXPECT_EQ(BoolErrorOf("yes"), "Erroneous value 'yes' provided for a boolean field 'f");
    // Unlike the integer conversions, which skip the blank in " 42", the boolean one compares the
    // whole text, so a leading blank makes it an error.
    EXPECT_EQ(BoolErrorOf(" true"), "Erroneous value ' true' provided for a boolean field 'f");
    EXPECT_EQ(BoolErrorOf(" 1"), "Erroneous value ' 1' provided for a boolean field 'f");
}

TEST(InputValueConversion, EmptyTextIsLoggedWithTheFieldOnce) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    DynamicDataInjector::InputToValue<double>("", "SampleData.speed");
    DynamicDataInjector::InputToValueBool("", "SampleData.valid");
    DynamicDataInjector::InputToValue<int>("7", "SampleData.count");
    EXPECT_EQ(log.Count("debug", "Input is empty. Setting field 'SampleData.speed' to default value"), 1u);
    EXPECT_EQ(log.Count("debug", "Input is empty. Setting field 'SampleData.valid' to default value"), 1u);
    // The total proves that converting "7" added no record of any level or wording.
    EXPECT_EQ(log.Records().size(), 2u) << "a non-empty value logs nothing";
}
