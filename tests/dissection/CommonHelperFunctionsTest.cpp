#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/Logger.h"
#include "dissection/CommonHelperFunctions.h"
#include "support/LogRecords.h"
#include "support/ParkProcessLog.h"
#include "support/ScratchDirectory.h"

using Zendrix::ElementTypeKind;
using Map = std::map<std::string, std::string>;
using Strings = std::vector<std::string>;

namespace {

TEST(CommonHelperFunctions, TypeKindMapping) {
    const struct {
        uint32_t code;
        ElementTypeKind kind;
        const char* name;
    } cases[] = {
        {0x4001, ElementTypeKind::BOOLEAN, "BOOLEAN"},     {0x4002, ElementTypeKind::UINT_8, "UINT_8"},
        {0x4003, ElementTypeKind::INT_16, "INT_16"},       {0x4004, ElementTypeKind::UINT_16, "UINT_16"},
        {0x4005, ElementTypeKind::INT_32, "INT_32"},       {0x4006, ElementTypeKind::UINT_32, "UINT_32"},
        {0x4007, ElementTypeKind::INT_64, "INT_64"},       {0x4008, ElementTypeKind::UINT_64, "UINT_64"},
        {0x4009, ElementTypeKind::FLOAT_32, "FLOAT_32"},   {0x400A, ElementTypeKind::FLOAT_64, "FLOAT_64"},
        {0x400B, ElementTypeKind::FLOAT_128, "FLOAT_128"}, {0x400C, ElementTypeKind::CHAR_8, "CHAR_8"},
        {0x400D, ElementTypeKind::CHAR_16, "CHAR_16"},     {0x8001, ElementTypeKind::ENUMERATION, "ENUMERATION"},
        {0x8204, ElementTypeKind::ARRAY, "ARRAY"},         {0x8205, ElementTypeKind::SEQUENCE, "SEQUENCE"},
        {0x8206, ElementTypeKind::STRING, "STRING"},       {0x8208, ElementTypeKind::WSTRING, "WSTRING"},
        {0x8108, ElementTypeKind::UNION, "UNION"},         {0x8109, ElementTypeKind::STRUCTURE, "STRUCTURE"},
        {0x8003, ElementTypeKind::NONE, "NONE"}, // alias
        {0x0000, ElementTypeKind::NONE, "NONE"},           {0x400E, ElementTypeKind::NONE, "NONE"},
    };
    for (const auto& c : cases) {
        const auto kind = static_cast<platform::TypeKind>(c.code);
        EXPECT_EQ(CommonHelperFunctions::DDSTypeKindToEngineTypeKind(kind), c.kind) << std::hex << c.code;
        EXPECT_EQ(CommonHelperFunctions::DDSTypeKindToEngineTypeKindString(kind), c.name) << std::hex << c.code;
    }
}

TEST(CommonHelperFunctions, NumberTests) {
    const struct {
        const char* text;
        bool isNumber;
        bool containsNonDigit;
    } cases[] = {
        {"12", true, false},   {"-3.5", true, true},  {"+.5", true, true},    {"7.", true, true},
        {"-0.25", true, true}, {"+.", true, true},    {"0", true, false},     {"", false, false},
        {"+", false, true},    {".", false, true},    {"1.2.3", false, true}, {"1..2", false, true},
        {"1e5", false, true},  {" 1", false, true},   {"0x10", false, true},  {"--1", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonHelperFunctions::IsNumber(c.text), c.isNumber) << '"' << c.text << '"';
        EXPECT_EQ(CommonHelperFunctions::ContainsNonDigit(c.text), c.containsNonDigit) << '"' << c.text << '"';
    }
}

TEST(CommonHelperFunctions, SplitStringByCharacterReadsLikeALineReader) {
    const struct {
        const char* text;
        char delimiter;
        Strings pieces;
    } cases[] = {
        {"a,,b,", ',', {"a", "", "b"}},
        {"", ',', {}},
        {",", ',', {""}},
        {"abc", ',', {"abc"}},
        {"a;b;", ';', {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonHelperFunctions::SplitString(c.text, c.delimiter), c.pieces) << '"' << c.text << '"';
    }
}

TEST(CommonHelperFunctions, SplitStringByTextKeepsTheLastPiece) {
    const struct {
        const char* text;
        const char* delimiter;
        Strings pieces;
    } cases[] = {
        {"lib::participant", "::", {"lib", "participant"}},
        {"a::", "::", {"a", ""}},
        {"", "::", {""}},
        {"plain", "::", {"plain"}},
        {"a;b;", ";", {"a", "b", ""}},
        {"a:::b", "::", {"a", ":b"}},
        {"a;b", "", {"a;b"}}, // an empty delimiter never matches
        {"", "", {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommonHelperFunctions::SplitString(std::string(c.text), std::string(c.delimiter)), c.pieces)
            << '"' << c.text << "\" by \"" << c.delimiter << '"';
    }
}

TEST(CommonHelperFunctions, FlatKeyToJsonPointer) {
    const std::pair<const char*, const char*> cases[] = {
        {"SampleData.points[2].x", "/SampleData/points/2/x"},
        {"grid[1][2]", "/grid/1/2"},
        {"a.b[2].c", "/a/b/2/c"},
        {"SampleData", "/SampleData"},
        {"a.", "/a"},
        {"", "/"},
        {"m~x", "/m~x"},                        // no escaping
        {"u.{_d=2/3}q", "/u/{_d=2/3}q"},        // a "/" in a key splits the pointer
        {"SampleData.v[0]", "/SampleData/v/0"},
    };
    for (const auto& [key, pointer] : cases) {
        EXPECT_EQ(CommonHelperFunctions::ConvertStringToJsonPointer(key), pointer) << key;
    }
}

// Sets the process's time zone for the life of the object.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            m_previous = previous;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (m_previous) {
            setenv("TZ", m_previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> m_previous;
};

TEST(CommonHelperFunctions, EpochMicrosecondsToIso8601) {
    const struct {
        const char* zone;
        uint64_t microseconds;
        const char* text;
    } cases[] = {
        {"UTC0", 0, "1970-01-01T00:00:00.000000+00:00"},
        {"UTC0", 5, "1970-01-01T00:00:00.000005+00:00"},
        {"UTC0", 1700000000123456, "2023-11-14T22:13:20.123456+00:00"},
        {"EST5", 1700000000123456, "2023-11-14T17:13:20.123456-05:00"},
        {"IST-5:30", 0, "1970-01-01T05:30:00.000000+05:30"},
        {"NPT-5:45", 0, "1970-01-01T05:45:00.000000+05:45"},
        {"NST3:30", 0, "1969-12-31T20:30:00.000000-03:30"},
        {"EET-2", 1703973599999999, "2023-12-30T23:59:59.999999+02:00"}, // 2023-12-30T21:59:59.999999Z
        {"EET-2", 1704059999000000, "2023-12-31T23:59:59.000000+02:00"},
        {"EET-2", 1704060000000000, "2024-01-01T00:00:00.000000+02:00"},
        {"UTC0", std::numeric_limits<uint64_t>::max(), "1970-01-01T00:00:00Z"},
        {"UTC0", 18446744073708551616u, "1970-01-01T00:00:00Z"},
        {"UTC0", 18446744073708551615u, "586524-01-19T08:01:48.551615+00:00"},
    };
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        EXPECT_EQ(CommonHelperFunctions::EpochMicrosecondsToIso8601(c.microseconds), c.text)
            << c.zone << " " << c.microseconds;
    }
}

TEST(CommonHelperFunctions, UnconvertibleTimeIsLoggedAsAWarning) {
    ScratchDirectory work;
    work.EnterAsWorkingDirectory();
    Zendrix::LoggerConfiguration config;
    config.verbosity = Zendrix::warning;
    Logger::Init(config);
    CommonHelperFunctions::EpochMicrosecondsToIso8601(std::numeric_limits<uint64_t>::max());
    Logger::Shutdown();
    const std::vector<LogRecord> records = ReadLogRecords(work.Path());
    ParkProcessLog();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].severity, "warning");
    EXPECT_EQ(records[0].message, "Cannot convert value - 18446744073709551615 in EpochMicrosecondsToIso8601. Using "
                                  "default value 1970-01-01T00:00:00Z");
}

TEST(CommonHelperFunctions, JsonValueToString) {
    const std::pair<OrderedJson, const char*> cases[] = {
        {"text", "text"},
        {true, "1"},
        {false, "0"},
        {-42, "-42"},
        {std::numeric_limits<uint64_t>::max(), "18446744073709551615"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {12.0, "12"},
        {1.5, "1.5"},
        {0.1, "0.10000000000000001"},
        {1e20, "1e+20"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(CommonHelperFunctions::JsonValueToString(value, "f"), text) << value.dump();
    }
}

TEST(CommonHelperFunctions, JsonValueToStringRefusesNonScalars) {
    const std::pair<OrderedJson, const char*> cases[] = {
        {OrderedJson{{"a", 1}}, R"({"a":1})"},
        {nullptr, "null"},
        {OrderedJson::array({1, 2}), "[1,2]"},
    };
    for (const auto& [value, dumped] : cases) {
        try {
            CommonHelperFunctions::JsonValueToString(value, "SampleData.x");
            FAIL() << "accepted " << dumped;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("Expected boolean or number for field 'SampleData.x' .Received an object / array "
                                  "instead :") + dumped);
        }
    }
}

TEST(CommonHelperFunctions, FlatMapToJson) {
    const std::pair<Map, const char*> cases[] = {
        {{}, "{}"},
        {{{"SampleData.id", "7"}, {"SampleData.pos[0]", "1.5"}, {"SampleData.pos[1]", "2"}},
         R"({"SampleData":{"id":"7","pos":["1.5","2"]}})"},
        // Positions that do not run from 0 without a gap give an object named by index: no index sizes anything.
        {{{"SampleData.v[1]", "x"}}, R"({"SampleData":{"v":{"1":"x"}}})"},
        {{{"v[0]", "a"}, {"v[10]", "b"}, {"v[2]", "c"}}, R"({"v":{"0":"a","10":"b","2":"c"}})"},
        {{{"v[0]", "a"}, {"v[50000000]", "b"}}, R"({"v":{"0":"a","50000000":"b"}})"},
        // Positions from 0 without a gap give an array, whatever the keys' byte order.
        {{{"v[0]", "a"}, {"v[10]", "k"}, {"v[1]", "b"}, {"v[2]", "c"}, {"v[3]", "d"}, {"v[4]", "e"}, {"v[5]", "f"},
          {"v[6]", "g"}, {"v[7]", "h"}, {"v[8]", "i"}, {"v[9]", "j"}},
         R"({"v":["a","b","c","d","e","f","g","h","i","j","k"]})"},
        // A union case's marker holds a "/", which splits the key as it splits the injector's look-ups.
        {{{"u.{_d=2/3}q", "1.5"}}, R"({"u":{"{_d=2":{"3}q":"1.5"}}})"},
        {{{"s.b", "1"}, {"s.a", "2"}}, R"({"s":{"a":"2","b":"1"}})"},
        {{{"g[0][1]", "x"}, {"g[0][0]", "y"}}, R"({"g":[["y","x"]]})"},
    };
    for (const auto& [map, json] : cases) {
        EXPECT_EQ(CommonHelperFunctions::MapToJson(map).dump(), json);
    }
}

TEST(CommonHelperFunctions, FlatMapWithConflictingKeysFailsNamingThem) {
    const std::pair<Map, std::string> cases[] = {
        {{{"SampleData.a", "1"}, {"SampleData.a.b", "2"}},
         "the key 'SampleData.a.b' goes inside 'SampleData.a', to which another key gives a value"},
        {{{"SampleData.a.b", "2"}, {"SampleData.a/b", "1"}},
         "the key 'SampleData.a/b' gives a value to 'SampleData.a.b', which another key names as well"},
        {{{"SampleData.a", "1"}, {"SampleData.a[0]", "2"}},
         "the key 'SampleData.a[0]' goes inside 'SampleData.a', to which another key gives a value"},
        {{{"SampleData.v.x", "1"}, {"SampleData.v[0]", "2"}},
         "the key 'SampleData.v[0]' uses 'SampleData.v' as an array or sequence, which other keys use as a "
         "structure"},
        {{{"SampleData.v[0].x", "1"}, {"SampleData.v[0]", "2"}},
         "the key 'SampleData.v[0].x' goes inside 'SampleData.v[0]', to which another key gives a value"},
        // A final "." is dropped: the key names the part before it.
        {{{"SampleData.a.b", "1"}, {"SampleData.a/", "2"}},
         "the key 'SampleData.a/' gives a value to 'SampleData.a', to which other keys give members or elements"},
    };
    for (const auto& [map, message] : cases) {
        try {
            CommonHelperFunctions::MapToJson(map);
            ADD_FAILURE() << "accepted " << message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Positions are plain decimal numbers; anything else is refused with the key and the reason, never read as 0.
TEST(CommonHelperFunctions, FlatMapIndexesThatAreNoPlainDecimalsAreRefused) {
    const std::string notPlain = "', which is not a plain decimal number (digits only, without sign, blank or leading "
                                 "zero)";
    const std::pair<std::string, std::string> cases[] = {
        {"SampleData.seq3[-1]", "the key 'SampleData.seq3[-1]' has the index '-1" + notPlain},
        {"SampleData.seq3[ 1]", "the key 'SampleData.seq3[ 1]' has the index ' 1" + notPlain},
        {"SampleData.seq3[+1]", "the key 'SampleData.seq3[+1]' has the index '+1" + notPlain},
        {"SampleData.seq3[01]", "the key 'SampleData.seq3[01]' has the index '01" + notPlain},
        {"SampleData.seq3[1x]", "the key 'SampleData.seq3[1x]' has the index '1x" + notPlain},
        {"SampleData.seq3[]", "the key 'SampleData.seq3[]' has an empty index"},
        {"SampleData.pts[-1].x", "the key 'SampleData.pts[-1].x' has the index '-1" + notPlain},
        {"SampleData.seq3[99999999999999999999]",
         "the key 'SampleData.seq3[99999999999999999999]' has the index '99999999999999999999', which is larger "
         "than any array or sequence"},
    };
    for (const auto& [key, message] : cases) {
        try {
            CommonHelperFunctions::MapToJson({{"SampleData.seq3[0]", "1"}, {key, "1"}});
            ADD_FAILURE() << "accepted " << key;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        // The next map converts as ever.
        EXPECT_EQ(CommonHelperFunctions::MapToJson({{"SampleData.seq3[0]", "1"}, {"SampleData.seq3[1]", "2"}}).dump(),
                  R"({"SampleData":{"seq3":["1","2"]}})");
    }
}

TEST(CommonHelperFunctions, JsonToFlatMap) {
    const std::pair<const char*, Map> cases[] = {
        {R"({"SampleData":{"id":7,"pos":[1.5,2],"ok":true}})",
         {{"SampleData.id", "7"}, {"SampleData.pos[0]", "1.5"}, {"SampleData.pos[1]", "2"}, {"SampleData.ok", "1"}}},
        {R"({"p":[{"x":1},{"x":2}]})", {{"p[0].x", "1"}, {"p[1].x", "2"}}},
        {R"({"g":[[1,2],[3]]})", {{"g[0][0]", "1"}, {"g[0][1]", "2"}, {"g[1][0]", "3"}}},
        {R"({"e":[],"o":{}})", {}},
        {"null", {}},
        {"[]", {}},
    };
    for (const auto& [json, expected] : cases) {
        Map map;
        CommonHelperFunctions::JsonToMap(OrderedJson::parse(json), map, "");
        EXPECT_EQ(map, expected) << json;
    }
    Map prefixed;
    CommonHelperFunctions::JsonToMap(OrderedJson::parse(R"({"a":"x"})"), prefixed, "top.");
    EXPECT_EQ(prefixed, (Map{{"top.a", "x"}}));
}

TEST(CommonHelperFunctions, FlatMapRoundTripsThroughJson) {
    const Map map = {{"SampleData.id", "7"}, {"SampleData.pos[0]", "1.5"}, {"SampleData.pos[1]", "2"},
                     {"SampleData.inner.name", "n"}, {"SampleData.grid[0][0]", "g"}};
    Map back;
    CommonHelperFunctions::JsonToMap(CommonHelperFunctions::MapToJson(map), back, "");
    EXPECT_EQ(back, map);
}

TEST(CommonHelperFunctions, JsonToMapFailuresAreStandardExceptions) {
    Map map = {{"a", "old"}};
    try {
        CommonHelperFunctions::JsonToMap(OrderedJson::parse(R"({"a":1})"), map, "");
        FAIL() << "duplicate accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Duplicate field name detected - a");
    }
    EXPECT_EQ(map.at("a"), "old");

    Map other;
    EXPECT_THROW(CommonHelperFunctions::JsonToMap(OrderedJson::parse(R"({"a":null})"), other, ""),
                 std::runtime_error);
    EXPECT_THROW(CommonHelperFunctions::JsonToMap(OrderedJson::parse("[1]"), other, ""), nlohmann::json::invalid_iterator);
    EXPECT_THROW(CommonHelperFunctions::JsonToMap(OrderedJson(3), other, ""), nlohmann::json::invalid_iterator);
}

TEST(CommonHelperFunctions, MapKeySuffixIsAFullStop) {
    EXPECT_STREQ(MAP_KEY_SUFFIX, ".");
}

} // namespace
