/*
 * Pins how Outputter spreads each dissected value over two outputs: a flat map from full path to
 * text, and a scratch JSON object keyed by the bare member name. The option word in the
 * configuration selects the outputs, and the enum format decides whether JSON gets the number or a
 * text. In both outputs the first value of a key wins, so most tests build a fresh Outputter for
 * each case.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "config/EngineConfig.h"
#include "dissection/Outputter.h"

using Zendrix::EnumFormat;

namespace {

constexpr char kGroup[] = "SampleMetaData.DDSSampleInfo";

// Bit 4 of the option word turns on the flat map and bit 8 the JSON object, so 12 selects both.
std::shared_ptr<EngineConfig> Outputs(uint64_t optionWord, EnumFormat format = EnumFormat::VALUE) {
    auto config = std::make_shared<EngineConfig>();
    config->m_dissectionBitMap = DissectionBitMap(optionWord);
    config->m_enumOutputFormat = format;
    return config;
}

TEST(OutputterTest, StartsEmptyAtWritePositionZero) {
    const std::vector<Column*> columns;
    const Outputter outputter(812, &columns, Outputs(12));
    EXPECT_EQ(outputter.m_bufferSize, 812u);
    EXPECT_EQ(outputter.m_writePosition, 0u);
    EXPECT_EQ(outputter.m_columns, &columns);
    EXPECT_TRUE(outputter.m_sampleJson.is_null());
    EXPECT_TRUE(outputter.m_tempJson.is_null());
    EXPECT_TRUE(outputter.m_buffer.empty());
    EXPECT_TRUE(outputter.m_outputMap.empty());
}

// The optional text decides whether there is a value at all. Without it the number 3 is dropped
// too, although JSON output could have used it, and the scratch JSON stays null instead of
// becoming an empty object.
TEST(OutputterTest, ValueWithoutTextGoesNowhere) {
    Outputter outputter(0, nullptr, Outputs(12));
    outputter.AddValue<long>("CommonMetaData", "domain_id", 3L, std::nullopt);
    outputter.AddValueString("CommonMetaData", "topic_name", "", std::nullopt);
    EXPECT_TRUE(outputter.m_outputMap.empty());
    EXPECT_TRUE(outputter.m_tempJson.is_null());
}

// Word 3 sets only bits that select neither output, so it acts like 0.
TEST(OutputterTest, OptionWordSelectsTheOutputs) {
    const struct {
        uint64_t word;
        bool map;
        bool json;
    } cases[] = {{0, false, false}, {4, true, false}, {8, false, true}, {12, true, true}, {3, false, false}};
    for (const auto& expected : cases) {
        Outputter outputter(0, nullptr, Outputs(expected.word));
        outputter.AddValue<int>(kGroup, "sample_rank", 0, "0");
        // The string "raw" reaches neither output; for strings JSON takes the text in the last
        // argument.
        outputter.AddValueString(kGroup, "source_guid", "raw", "0x01");
        EXPECT_EQ(outputter.m_outputMap.size(), expected.map ? 2u : 0u) << expected.word;
        // With JSON off, the scratch value is never made an object and stays null.
        EXPECT_EQ(outputter.m_tempJson.is_object(), expected.json) << expected.word;
        if (expected.map) {
            EXPECT_EQ(outputter.m_outputMap.at("SampleMetaData.DDSSampleInfo.sample_rank"), "0");
        }
        if (expected.json) {
            EXPECT_EQ(outputter.m_tempJson.dump(), R"({"sample_rank":0,"source_guid":"0x01"})");
        }
    }
}

// A repeated key is ignored without an error, also when it comes through the direct print methods:
// "b" keeps the number 2 although "two" is offered later.
TEST(OutputterTest, FirstValueOfAKeyStaysInItsPlace) {
    Outputter outputter(0, nullptr, Outputs(12));
    outputter.AddValue<int>(kGroup, "a", 1, "1");
    outputter.AddValue<int>(kGroup, "b", 2, "2");
    outputter.AddValue<int>(kGroup, "a", 3, "3");
    EXPECT_EQ(outputter.m_tempJson.dump(), R"({"a":1,"b":2})");
    EXPECT_EQ(outputter.m_outputMap.at("SampleMetaData.DDSSampleInfo.a"), "1");
    outputter.AddValueToTempJsonPrint("b", "two");
    outputter.AddValueToTempJsonPrint("c", "three");
    outputter.AddValueToMapPrint("SampleData.x", "first");
    outputter.AddValueToMapPrint("SampleData.x", "second");
    EXPECT_EQ(outputter.m_tempJson.dump(), R"({"a":1,"b":2,"c":"three"})");
    EXPECT_EQ(outputter.m_outputMap.at("SampleData.x"), "first");
}

// VALUE writes the number passed in and ignores the text. NAME drops leading digits followed by "
// - " and cuts only once, so "12 - 3 - X" gives "3 - X"; a text without that exact prefix, such as
// "(1) - ..." or "2 -X", stays whole. A format outside the enumerators behaves like
// VALUE_AND_NAME.
TEST(OutputterTest, EnumFormatRendersNumbersAsValuesNamesOrTexts) {
    const struct {
        EnumFormat format;
        const char* text;
        const char* json;
    } cases[] = {
        {EnumFormat::VALUE, "1 - ALIVE_INSTANCE", "1"},
        {EnumFormat::NAME, "1 - ALIVE_INSTANCE", R"("ALIVE_INSTANCE")"},
        {EnumFormat::NAME, "12 - 3 - X", R"("3 - X")"},
        {EnumFormat::NAME, "(1) - ALREADY_READ_SAMPLE", R"("(1) - ALREADY_READ_SAMPLE")"},
        {EnumFormat::NAME, "-5", R"("-5")"},
        {EnumFormat::NAME, "17", R"("17")"},
        {EnumFormat::NAME, "2 -X", R"("2 -X")"},
        {EnumFormat::VALUE_AND_NAME, "1 - ALIVE_INSTANCE", R"("1 - ALIVE_INSTANCE")"},
        {static_cast<EnumFormat>(9), "1 - ALIVE_INSTANCE", R"("1 - ALIVE_INSTANCE")"},
    };
    for (const auto& expected : cases) {
        Outputter outputter(0, nullptr, Outputs(12, expected.format));
        outputter.AddValue<unsigned long>(kGroup, "instance_state", 1UL, expected.text);
        EXPECT_EQ(outputter.m_tempJson["instance_state"].dump(), expected.json) << expected.text;
        // The flat map holds the full text whatever the format is.
        EXPECT_EQ(outputter.m_outputMap.at("SampleMetaData.DDSSampleInfo.instance_state"), expected.text);
    }
    // The format governs numbers only: a string keeps its text even under VALUE.
    Outputter strings(0, nullptr, Outputs(8, EnumFormat::VALUE));
    strings.AddValueString(kGroup, "source_timestamp_iso", "", "2023-11-14T22:13:20.123456+00:00");
    EXPECT_EQ(strings.m_tempJson.dump(), R"({"source_timestamp_iso":"2023-11-14T22:13:20.123456+00:00"})");
}

// Each type must reach JSON with its own sign and width. The largest unsigned long would turn into
// -1 if it passed through a signed type. Characters are written as numbers: 0xF0 is 240, which a
// signed char holds as 240 - 256 = -16.
TEST(OutputterTest, NumbersKeepTheirSignednessUnderValue) {
    Outputter outputter(0, nullptr, Outputs(8));
    outputter.AddValue<unsigned long>("g", "ulong", std::numeric_limits<unsigned long>::max(), "x");
    outputter.AddValue<int>("g", "int", -1, "x");
    outputter.AddValue<long>("g", "long", std::numeric_limits<long>::min(), "x");
    outputter.AddValue<long long>("g", "llong", -7LL, "x");
    outputter.AddValue<unsigned char>("g", "uchar", static_cast<unsigned char>(200), "x");
    outputter.AddValue<char>("g", "char", static_cast<char>(0xF0), "x");
    outputter.AddValue<unsigned int>("g", "uint", 4000000000U, "x");
    outputter.AddValue<unsigned short>("g", "ushort", static_cast<unsigned short>(65535), "x");
    EXPECT_EQ(outputter.m_tempJson.dump(),
              R"({"ulong":18446744073709551615,"int":-1,"long":-9223372036854775808,"llong":-7,"uchar":200,)"
              R"("char":-16,"uint":4000000000,"ushort":65535})");
    EXPECT_TRUE(outputter.m_tempJson["ulong"].is_number_unsigned());
    EXPECT_TRUE(outputter.m_tempJson["char"].is_number_integer());
}

// The values are added in nearly the reverse order, so the result cannot come from insertion.
// "SampleData" sorts before "SampleMetaData" because 'D' is less than 'M' at the first difference.
TEST(OutputterTest, FlatMapKeysAreInByteOrder) {
    Outputter outputter(0, nullptr, Outputs(4));
    outputter.AddValueString("SampleMetaData.CommonMetaData", "topic_name", "", "T");
    outputter.AddValue<long>("SampleMetaData.CommonMetaData", "domain_id", 0L, "0");
    outputter.AddValueToMapPrint("SampleData.z", "1");
    std::vector<std::string> keys;
    for (const auto& [key, text] : outputter.m_outputMap) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"SampleData.z", "SampleMetaData.CommonMetaData.domain_id",
                                              "SampleMetaData.CommonMetaData.topic_name"}));
}

// Only null or an object can take members. The library's type_error passes through unchanged, and
// its text shows that the member is added with emplace.
TEST(OutputterTest, ScratchObjectThatIsNotAnObjectRefusesMembers) {
    Outputter outputter(0, nullptr, Outputs(8));
    outputter.m_tempJson = OrderedJson::array();
    try {
        outputter.AddValueToTempJsonPrint("x", "y");
        FAIL() << "no failure";
    } catch (const nlohmann::json::type_error& error) {
        EXPECT_STREQ(error.what(), "[json.exception.type_error.311] cannot use emplace() with array");
    }
}

} // namespace

TEST(OutputterTest, SampleReleasedAfterItsThreadsNodeStoreIsGoneFreesItsMap) {
    // A host may keep a sample in a static: it is released while its thread's objects are destroyed, possibly after
    // the store its map's nodes would return to.
    std::thread thread([] {
        thread_local std::optional<Outputter> kept; // constructed first, so destroyed after the store
        kept.emplace(0, nullptr, Outputs(12));
        // Fills the kept map with a hundred entries, so that its late release has many nodes to
        // dispose of.
        for (int i = 0; i < 100; ++i) {
            kept->AddValue<int>(kGroup, "m" + std::to_string(i), i, std::to_string(i));
        }
        // This local object dies when the lambda returns, before any thread_local object is
        // destroyed.
        Outputter earlier(0, nullptr, Outputs(12));
        earlier.AddValue<int>(kGroup, "x", 1, "1"); // its release creates the store and gives it a node
    });
    // The destructors of the thread's thread_local objects have run once join returns, so the
    // release under test is over by then.
    thread.join();
    // There is no value to compare; the test passes if the thread ends without a crash.
    SUCCEED();
}
