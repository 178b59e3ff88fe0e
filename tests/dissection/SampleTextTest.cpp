// The JSON text a sample is rendered to while walking it, against the JSON library's own dump of the same values
// built as a tree: numbers of every primitive kind (extremes, fractions, not finite), strings that need escaping or
// are not UTF-8, and the metadata groups under every value format, the tree path being the older way of writing
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dissection/SampleMetadataDissector.h"
#include "passive/capture/RTPSUserDataMessage.h"
#include "support/dissection/SampleFixture.h"

using namespace platform;
using test_dissection::MakeConfig;
using test_dissection::TestProcessor;

namespace {

// Puts the replacement character U+FFFD where a string is not valid UTF-8. The library's default
// handler throws instead, which would end a comparison of such values.
constexpr auto REPLACE = OrderedJson::error_handler_t::replace;

// Extremes, zero and generated values of T; for floating point also fractions, -0 and the values that are not finite.
template <typename T>
std::vector<T> Values() {
    // Uses lowest and not min, because min of a floating-point type is its smallest positive
    // normal value. For bool these four are just false, true, false, true.
    std::vector<T> values = {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(), T(0), T(1)};
    // The fixed seed makes each call within a run give the same values, so a failure can be
    // repeated. With these 200, the integer kinds have 204 values and the floating-point ones,
    // with the ten added below, 214.
    std::mt19937_64 generator(17);
    for (int i = 0; i < 200; ++i) {
        if constexpr (std::is_floating_point_v<T>) {
            // The exponent is drawn first and the factor then scaled by it, which spreads the
            // values over many magnitudes. Drawing from one wide range directly would give almost
            // only large numbers.
            const double exponent = std::uniform_real_distribution<double>(-40, 40)(generator);
            values.push_back(static_cast<T>(std::uniform_real_distribution<double>(-1, 1)(generator) *
                                            std::pow(10.0, exponent)));
        } else if constexpr (std::is_same_v<T, bool>) {
            values.push_back((generator() & 1) != 0);
        } else {
            // The cast keeps the low bits of a 64-bit number, so narrow types get values from
            // their whole range, negative ones included where the type is signed.
            values.push_back(static_cast<T>(generator()));
        }
    }
    if constexpr (std::is_floating_point_v<T>) {
        // These are added at the end, so the last value, which Check also uses for the single
        // member m, is the smallest denormal for float and double.
        values.insert(values.end(), {T(-0.0), T(0.1), T(1e15), T(1e16), T(1e-5), T(123456.789), T(std::nan("")),
                                     std::numeric_limits<T>::infinity(), -std::numeric_limits<T>::infinity(),
                                     std::numeric_limits<T>::denorm_min()});
    }
    return values;
}

// The tree value the dissection stands for: characters as one-character strings, booleans as booleans, floating
// point as double, integers as 64-bit signed or unsigned.
template <typename T>
OrderedJson TreeValue(T value) {
    // The order of the branches matters. A bool would otherwise count as unsigned and turn into 0
    // or 1, and a char would become a number. A byte is uint8_t and not char, so it does end up as
    // a number. Widening a float to double shows in the text: 0.1f is written as
    // 0.10000000149011612.
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_same_v<T, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(value);
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<int64_t>(value);
    } else {
        return static_cast<uint64_t>(value);
    }
}

// A kind of primitive, and whether the flat map is asked for beside the JSON, as the text must be
// the same either way.
struct KindCase {
    TypeKind kind;
    bool map;
};

// Each kind is checked in three places, as elements of a sequence, elements of an array and a
// plain member, since these can be written by different paths.
class PrimitiveTextTest : public testing::TestWithParam<KindCase> {
protected:
    // struct { sequence<T> s; T a[3]; T m; } filled with the generated values.
    template <typename T>
    void Check() {
        const KindCase& c = GetParam();
        const TypePtr element = MakePrimitive(c.kind);
        const TypePtr type = MakeStruct("Demo::Numbers", nullptr,
                                        {{"s", MakeSequence(element)}, {"a", MakeArray(element, {3})}, {"m", element}});
        auto config = MakeConfig();
        // The map is switched in two settings, this flag and the FLAT_MAP bit, and both follow the
        // case so that they never contradict each other.
        config->m_enableMapOutput = c.map;
        config->m_dissectionBitMap = DissectionBitMap(DissectionBitMap::JSON_OBJECT |
                                                      (c.map ? uint64_t{DissectionBitMap::FLAT_MAP} : uint64_t{0}));
        // With these two formats, arrays of characters and bytes are expected as lists with one
        // entry per element, like those of the other kinds, which lets one expected tree serve for
        // all.
        config->m_charArrayOutputFormat = Zendrix::CharArrayFormat::BYTE;
        config->m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::ELEMENT;
        TestProcessor processor(type, config);
        const std::vector<T> values = Values<T>();
        // A vector of bool packs its values into bits and has no array of bool to point to, so a
        // span over the values needs this copy.
        const auto held = std::make_unique<T[]>(values.size()); // contiguous, booleans included
        std::copy(values.begin(), values.end(), held.get());
        DynamicData data(type);
        data.LoanForWrite("s").AssignPrimitives(std::span<const T>(held.get(), values.size()));
        // The first three values are the lowest, the highest and zero, so even the short array
        // holds both extremes.
        data.LoanForWrite("a").AssignPrimitives(std::span<const T>(held.get(), 3));
        data.Set("m", values.back());

        OrderedJson expected = OrderedJson::object();
        OrderedJson& s = expected["s"] = OrderedJson::array();
        // The list s is filled before the key "a" is added. The ordered object keeps its members
        // in a vector, so a new key may move them and leave the reference s dangling. For the same
        // reason a is finished before "m" is added.
        for (const T value : values) s.push_back(TreeValue(value));
        OrderedJson& a = expected["a"] = OrderedJson::array();
        for (size_t i = 0; i < 3; ++i) a.push_back(TreeValue(values[i]));
        expected["m"] = TreeValue(values.back());

        const auto sample = processor.Dissect(data);
        const std::string text = sample->m_outputter.m_sampleJson.dump(-1, ' ', false, REPLACE);
        // Compares the text up to the opening of the metadata, whose content MetadataTextTest
        // checks. In both dumps a value that is not finite is written as null, and a character
        // that is not UTF-8 by itself is replaced.
        EXPECT_TRUE(text.starts_with("{\"SampleData\":" + expected.dump(-1, ' ', false, REPLACE) +
                                     ",\"SampleMetaData\":{"))
            << text.substr(0, 400);
        EXPECT_EQ(sample->m_outputter.m_outputMap.empty(), !c.map);
        // The tree made from the text holds numbers where the text has null for those that are not finite.
        const OrderedJson& tree = sample->m_outputter.m_sampleJson.at("SampleData");
        // A NaN or infinity must still be a number in the tree, although the library writes it as
        // null. Parsing the text alone would lose it, so dumping the tree gives the same text, but
        // only this loop tells the two apart.
        for (const OrderedJson& value : tree.at("s")) EXPECT_FALSE(value.is_null());
        EXPECT_EQ(tree.dump(-1, ' ', false, REPLACE), expected.dump(-1, ' ', false, REPLACE));
    }
};

// Turns the kind, known only at run time, into the C++ type that Check needs. A kind added to
// KindCases without a line here fails with a message instead of passing unchecked.
TEST_P(PrimitiveTextTest, TextIsTheLibraryDumpOfTheValues) {
    switch (GetParam().kind) {
    case TypeKind::BOOLEAN: return Check<bool>();
    case TypeKind::BYTE: return Check<uint8_t>();
    case TypeKind::INT16: return Check<int16_t>();
    case TypeKind::UINT16: return Check<uint16_t>();
    case TypeKind::INT32: return Check<int32_t>();
    case TypeKind::UINT32: return Check<uint32_t>();
    case TypeKind::INT64: return Check<int64_t>();
    case TypeKind::UINT64: return Check<uint64_t>();
    case TypeKind::FLOAT32: return Check<float>();
    case TypeKind::FLOAT64: return Check<double>();
    case TypeKind::CHAR8: return Check<char>();
    default: FAIL() << "no such case";
    }
}

// Eleven kinds, each without and with the flat map, make 22 cases.
std::vector<KindCase> KindCases() {
    std::vector<KindCase> cases;
    for (const TypeKind kind : {TypeKind::BOOLEAN, TypeKind::BYTE, TypeKind::INT16, TypeKind::UINT16, TypeKind::INT32,
                                TypeKind::UINT32, TypeKind::INT64, TypeKind::UINT64, TypeKind::FLOAT32,
                                TypeKind::FLOAT64, TypeKind::CHAR8}) {
        cases.push_back({kind, false});
        cases.push_back({kind, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrimitiveTextTest, testing::ValuesIn(KindCases()));

TEST(SampleTextTest, StringsAreEscapedAsTheLibraryDoes) {
    // Covers short escapes, control characters without a short form, characters of two, three and
    // four UTF-8 bytes, a byte that is never valid, and a three-byte character cut off after its
    // second byte, which ends the string too early. The empty text is there as well.
    const std::string texts[] = {"plain",         "quote \" and \\ backslash", "tab\tnew\nline\r\b\f",
                                 "\x01\x1f\x7f", "h\u00e9 \u20ac \U0001F600",  "bad \xff byte",
                                 "cut \xe2\x82", ""};
    const TypePtr type = MakeStruct("Demo::Texts", nullptr, {{"t", MakeString()}, {"l", MakeSequence(MakeString())}});
    for (const std::string& text : texts) {
        TestProcessor processor(type, MakeConfig());
        DynamicData data(type);
        data.Set("t", std::string_view(text));
        // Elements are numbered from 1, so this makes a list with a single string, matching the
        // one-element array in expected.
        data.LoanForWrite("l").Set(1u, std::string_view(text));
        const auto sample = processor.Dissect(data);
        const OrderedJson expected = {{"t", text}, {"l", {text}}};
        const std::string dumped = sample->m_outputter.m_sampleJson.dump(-1, ' ', false, REPLACE);
        EXPECT_TRUE(dumped.starts_with("{\"SampleData\":" + expected.dump(-1, ' ', false, REPLACE) + ","))
            << dumped.substr(0, 200);
        // Finds out from the library itself whether the text is valid UTF-8, so the list of texts
        // needs no marking. For the invalid ones the sample's strict dump must throw the same kind
        // of error, and for the others the strict and the replacing dump must agree.
        bool strictFails = false;
        try {
            (void)expected.dump();
        } catch (const OrderedJson::type_error&) {
            strictFails = true;
        }
        if (strictFails) {
            EXPECT_THROW((void)sample->m_outputter.m_sampleJson.dump(), OrderedJson::type_error) << dumped;
        } else {
            EXPECT_EQ(sample->m_outputter.m_sampleJson.dump(), dumped);
        }
    }
}

// A captured message from 127.0.0.1:7400 to 10.0.0.255:7401 with a source timestamp.
std::shared_ptr<RTPSUserDataMessage> CapturedMessage(bool ip, bool udp) {
    // The header bytes decode to an IPv4 packet of 300 bytes (0x012c) and to ports 7400 (0x1ce8)
    // and 7401 (0x1ce9). A header that is not wanted is passed as a null pointer, which stands for
    // a capture without it.
    const osi_ip_header ipBytes{{0x45, 0x00, 0x01, 0x2c, 0x12, 0x34, 0x40, 0x00, 64, 17, 0xab, 0xcd, 127, 0, 0, 1, 10,
                                 0, 0, 255}};
    const osi_udp_header udpBytes{{0x1c, 0xe8, 0x1c, 0xe9, 0x01, 0x18, 0xfe, 0x01}};
    auto rtps = std::make_shared<RTPSMessageHeader>();
    rtps->source_timestamp = 1700000000123456789;
    rtps->has_source_timestamp = true;
    auto submessage = std::make_shared<RTPSUserDataMessageHeader>();
    submessage->writer_id = 0x00000102;
    submessage->writer_sn_low = 5;
    return std::make_shared<RTPSUserDataMessage>(
        std::make_shared<PacketHeader>(1700000005, 250, 314, 314, std::chrono::system_clock::now()),
        ip ? std::make_shared<IPHeader>(&ipBytes) : nullptr, udp ? std::make_shared<UDPHeader>(&udpBytes) : nullptr,
        rtps, std::make_shared<std::vector<uint8_t>>(), 0, submessage);
}

// The formats, the headers present and the topic of one case. The name becomes part of the test's
// name, which GoogleTest allows to hold only letters, digits and underscores.
struct MetadataCase {
    const char* name;
    Zendrix::EnumFormat enumFormat;
    Zendrix::BooleanFormat booleanFormat;
    bool json;
    bool ip;
    bool udp;
    std::string topic;
};

class MetadataTextTest : public testing::TestWithParam<MetadataCase> {};

TEST_P(MetadataTextTest, TextIsWhatTheGroupTreesDump) {
    const MetadataCase& c = GetParam();
    auto config = MakeConfig();
    config->m_enumOutputFormat = c.enumFormat;
    config->m_booleanOutputFormat = c.booleanFormat;
    // The flat map is always on, so that it can be compared even in the case where JSON is off.
    config->m_dissectionBitMap = DissectionBitMap((c.json ? uint64_t{DissectionBitMap::JSON_OBJECT} : 0) |
                                                  uint64_t{DissectionBitMap::FLAT_MAP});
    const TypePtr type = MakeStruct("Demo::Tiny", nullptr, {{"v", MakePrimitive(TypeKind::INT32)}});
    TestProcessor processor(type, config);
    processor.topicName = c.topic;
    // With neither header there is no message at all, and the sample counts as one of the active
    // engine.
    const auto message = c.ip || c.udp ? CapturedMessage(c.ip, c.udp) : nullptr;
    const auto text = processor.Dissect(DynamicData(type), message);

    // The same metadata written group by group into the tree.
    const auto tree = std::make_shared<DDSSample>(text->m_bufferSize, text->m_metadata, text->m_columns, config);
    SampleMetadataDissector::FeedOutputterSampleInfo(tree, config);
    SampleMetadataDissector::FeedOutputterCommonMetadata(tree, config);
    SampleMetadataDissector::FeedOutputterPassiveMetadata(tree, config);

    const std::string dumped = text->m_outputter.m_sampleJson.dump(-1, ' ', false, REPLACE);
    const std::string expected = tree->m_outputter.m_sampleJson.at("SampleMetaData").dump(-1, ' ', false, REPLACE);
    // Has to stop the test when the key is missing, as the position used below would then be npos
    // plus 18 and wrap around. The key with its comma, quotes and colon is 18 characters long, so
    // the rest begins right at the value. The added brace closes the whole sample, which proves
    // that nothing follows the metadata.
    ASSERT_NE(dumped.find(",\"SampleMetaData\":"), std::string::npos) << dumped;
    EXPECT_EQ(dumped.substr(dumped.find(",\"SampleMetaData\":") + 18), expected + "}");
    auto entries = text->m_outputter.m_outputMap;
    // The tree sample never got the data member, so the entry for v has to go before the maps can
    // be equal.
    std::erase_if(entries, [](const auto& entry) { return !entry.first.starts_with("SampleMetaData."); });
    EXPECT_EQ(entries, tree->m_outputter.m_outputMap);
    EXPECT_EQ(text->m_outputter.m_sampleJson.at("SampleMetaData").dump(-1, ' ', false, REPLACE), expected);
}

// Besides the formats, the cases vary the headers: both, only IP, only UDP, and none. The last one
// puts quotes, a tab and a letter outside ASCII into the topic, to show that metadata strings are
// escaped too.
INSTANTIATE_TEST_SUITE_P(
    Formats, MetadataTextTest,
    testing::Values(
        MetadataCase{"Value", Zendrix::EnumFormat::VALUE, Zendrix::BooleanFormat::NUMERIC, true, true, true, "T"},
        MetadataCase{"Name", Zendrix::EnumFormat::NAME, Zendrix::BooleanFormat::STRING, true, true, true, "T"},
        MetadataCase{"ValueAndName", Zendrix::EnumFormat::VALUE_AND_NAME, Zendrix::BooleanFormat::STRING, true,
                     true, false, "T"},
        MetadataCase{"UdpOnly", Zendrix::EnumFormat::VALUE, Zendrix::BooleanFormat::STRING, true, false, true, "T"},
        MetadataCase{"Active", Zendrix::EnumFormat::NAME, Zendrix::BooleanFormat::NUMERIC, true, false, false, "T"},
        MetadataCase{"JsonOff", Zendrix::EnumFormat::VALUE, Zendrix::BooleanFormat::STRING, false, true, true, "T"},
        MetadataCase{"EscapedTopic", Zendrix::EnumFormat::VALUE, Zendrix::BooleanFormat::STRING, true, true, true,
                     "a \"topic\"\t\u00e9"}),
    [](const testing::TestParamInfo<MetadataCase>& info) { return info.param.name; });

} // namespace
