// The "SampleData" part of dissected samples, compared whole (JSON text and every flat-map key) against the shapes
// users see, for every value format. Every complex member is followed by a sentinel member whose key and value
// show that the walk stayed in step.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dissection/DynamicDataDissector.h"
#include "support/CapturedLog.h"
#include "support/dissection/SampleFixture.h"
#include "support/platform/SampleTypes.h"

using namespace platform;
using test_dissection::MakeConfig;
using test_dissection::TestProcessor;

namespace {

using Map = std::map<std::string, std::string>;

TypePtr Long() { return MakePrimitive(TypeKind::INT32); }
TypePtr Color() { return MakeEnum("Demo::Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}); }
TypePtr Point() { return MakeStruct("Demo::Point", nullptr, {{"x", Long()}, {"y", Long()}}); }
TypePtr U() {
    return MakeUnion("Demo::U", Long(), {{"p", Long(), {1}}, {"q", MakePrimitive(TypeKind::FLOAT64), {2, 3}}});
}

// struct S { long a; boolean f; Point pt; long arr[3]; sequence<Point> path; U u; Color col; @optional long opt;
//            string name; char c[4]; octet b[3]; long z; };
TypePtr S() {
    return MakeStruct("Demo::S", nullptr,
                      {{"a", Long()},
                       {"f", MakePrimitive(TypeKind::BOOLEAN)},
                       {"pt", Point()},
                       {"arr", MakeArray(Long(), {3})},
                       {"path", MakeSequence(Point())},
                       {"u", U()},
                       {"col", Color()},
                       {.name = "opt", .type = Long(), .isOptional = true},
                       {"name", MakeString()},
                       {"c", MakeArray(MakePrimitive(TypeKind::CHAR8), {4})},
                       {"b", MakeArray(MakePrimitive(TypeKind::BYTE), {3})},
                       {"z", Long()}});
}

// a=5, f=true, pt={1,2}, arr={7,8,9}, path=[{1,2},{3,4}], u: 2 -> q=1.5, col=BLUE, opt absent, name="abc",
// c={'h','i',0,0}, b={1,0,171}, z=99.
void FillS(DataRef s) {
    s.Set("a", int32_t{5});
    s.Set("f", true);
    s.LoanForWrite("pt").Set("x", int32_t{1});
    s.LoanForWrite("pt").Set("y", int32_t{2});
    const int32_t arr[] = {7, 8, 9};
    s.LoanForWrite("arr").AssignPrimitives(std::span<const int32_t>(arr));
    DataRef path = s.LoanForWrite("path");
    for (int32_t i = 0; i < 2; ++i) {
        DataRef point = path.LoanForWrite(static_cast<uint32_t>(i + 1));
        point.Set("x", 2 * i + 1);
        point.Set("y", 2 * i + 2);
    }
    s.LoanForWrite("u").Set("q", 1.5);
    s.Set("col", int32_t{2});
    s.Set("name", "abc");
    const char c[] = {'h', 'i', '\0', '\0'};
    s.LoanForWrite("c").AssignPrimitives(std::span<const char>(c));
    const uint8_t b[] = {1, 0, 171};
    s.LoanForWrite("b").AssignPrimitives(std::span<const uint8_t>(b));
    s.Set("z", int32_t{99});
}

const std::string NUL(1, '\0');

const char* const kDefaultJson =
    R"({"a":5,"f":true,"pt":{"x":1,"y":2},"arr":[7,8,9],"path":[{"x":1,"y":2},{"x":3,"y":4}],)"
    R"("u":{"discriminator":2,"q":1.5},"col":2,"name":"abc","c":["h","i","\u0000","\u0000"],"b":[1,0,171],"z":99})";

Map DefaultMap() {
    return {{"SampleData.a", "5"},
            {"SampleData.f", "1"},
            {"SampleData.pt.x", "1"},
            {"SampleData.pt.y", "2"},
            {"SampleData.arr[0]", "7"},
            {"SampleData.arr[1]", "8"},
            {"SampleData.arr[2]", "9"},
            {"SampleData.path[0].x", "1"},
            {"SampleData.path[0].y", "2"},
            {"SampleData.path[1].x", "3"},
            {"SampleData.path[1].y", "4"},
            {"SampleData.u.discriminator", "2"},
            {"SampleData.u.{_d=2/3}q", "1.5"},
            {"SampleData.col", "2"},
            {"SampleData.name", "abc"},
            {"SampleData.c[0]", "h"},
            {"SampleData.c[1]", "i"},
            {"SampleData.c[2]", NUL},
            {"SampleData.c[3]", NUL},
            {"SampleData.b[0]", "1"},
            {"SampleData.b[1]", "0"},
            {"SampleData.b[2]", "171"},
            {"SampleData.z", "99"}};
}

// The SampleData entries of a sample's map.
Map DataEntries(const DDSSample& sample) {
    Map entries;
    for (const auto& [key, value] : sample.m_outputter.m_outputMap) {
        if (key.starts_with("SampleData.")) {
            entries.emplace(key, value);
        }
    }
    return entries;
}

std::string DataJson(const DDSSample& sample) { return sample.m_outputter.m_sampleJson.at("SampleData").dump(); }

struct Dissected {
    std::string json;
    Map map;
};

Dissected DissectWith(const TypePtr& type, const std::function<void(EngineConfig&)>& configure,
                      const std::function<void(DataRef)>& fill) {
    auto config = MakeConfig();
    if (configure) configure(*config);
    TestProcessor processor(type, config);
    DynamicData data(type);
    fill(data.Ref());
    const auto sample = processor.Dissect(data);
    return {DataJson(*sample), DataEntries(*sample)};
}

// ---- the structure S under every value format and construct variant -------------------------------------------

struct Variant {
    std::string name;
    std::function<void(EngineConfig&)> configure;
    std::function<void(DataRef)> change; // after FillS
    std::vector<std::pair<std::string, std::string>> members; // member -> its JSON text
    std::vector<std::string> removedKeyPrefixes;             // below "SampleData."
    Map addedEntries;
};

class CatalogueTest : public testing::TestWithParam<Variant> {};

TEST_P(CatalogueTest, SampleDataJsonAndMapAreTheDefaultShapeWithTheVariantsChanges) {
    const Variant& v = GetParam();
    const Dissected out = DissectWith(S(), v.configure, [&](DataRef s) {
        FillS(s);
        if (v.change) v.change(s);
    });

    OrderedJson expectedJson = OrderedJson::parse(kDefaultJson);
    for (const auto& [member, text] : v.members) {
        ASSERT_TRUE(expectedJson.contains(member)) << member;
        expectedJson[member] = OrderedJson::parse(text);
    }
    Map expectedMap = DefaultMap();
    for (const std::string& prefix : v.removedKeyPrefixes) {
        std::erase_if(expectedMap, [&](const auto& entry) { return entry.first.starts_with("SampleData." + prefix); });
    }
    for (const auto& entry : v.addedEntries) expectedMap.insert(entry);

    EXPECT_EQ(out.json, expectedJson.dump());
    EXPECT_EQ(out.map, expectedMap);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CatalogueTest,
    testing::Values(
        Variant{"DefaultFormats", {}, {}, {}, {}, {}},
        Variant{"BooleanString",
                [](EngineConfig& c) { c.m_booleanOutputFormat = Zendrix::BooleanFormat::STRING; },
                {},
                {{"f", R"("TRUE")"}},
                {"f"},
                {{"SampleData.f", "TRUE"}}},
        Variant{"BooleanStringFalse",
                [](EngineConfig& c) { c.m_booleanOutputFormat = Zendrix::BooleanFormat::STRING; },
                [](DataRef s) { s.Set("f", false); },
                {{"f", R"("FALSE")"}},
                {"f"},
                {{"SampleData.f", "FALSE"}}},
        Variant{"BooleanOtherWord",
                [](EngineConfig& c) { c.m_booleanOutputFormat = static_cast<Zendrix::BooleanFormat>(7); },
                {},
                {},
                {"f"},
                {{"SampleData.f", ""}}},
        Variant{"CharArrayString",
                [](EngineConfig& c) { c.m_charArrayOutputFormat = Zendrix::CharArrayFormat::STRING; },
                {},
                {{"c", R"("hi")"}},
                {"c["},
                {{"SampleData.c", "hi"}}},
        Variant{"OctetArrayBufferWritesEveryByte",
                [](EngineConfig& c) { c.m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::BUFFER; },
                {},
                {{"b", R"("0x0100ab")"}},
                {"b["},
                {{"SampleData.b", "0x0100ab"}}},
        Variant{"EnumName",
                [](EngineConfig& c) { c.m_enumOutputFormat = Zendrix::EnumFormat::NAME; },
                {},
                {{"col", R"("BLUE")"}},
                {"col"},
                {{"SampleData.col", "BLUE"}}},
        Variant{"EnumValueAndName",
                [](EngineConfig& c) { c.m_enumOutputFormat = Zendrix::EnumFormat::VALUE_AND_NAME; },
                {},
                {{"col", R"("(2) - BLUE")"}},
                {"col"},
                {{"SampleData.col", "(2) - BLUE"}}},
        Variant{"EnumValueWithoutEnumeratorByName",
                [](EngineConfig& c) { c.m_enumOutputFormat = Zendrix::EnumFormat::NAME; },
                [](DataRef s) { s.Set("col", int32_t{7}); },
                {{"col", R"("7")"}},
                {"col"},
                {{"SampleData.col", "7"}}},
        Variant{"UnionFirstCase",
                {},
                [](DataRef s) { s.LoanForWrite("u").Set("p", int32_t{4}); },
                {{"u", R"({"discriminator":1,"p":4})"}},
                {"u."},
                {{"SampleData.u.discriminator", "1"}, {"SampleData.u.p", "4"}}},
        Variant{"UnionDiscriminatorKeepsItsValue",
                {},
                [](DataRef s) { s.LoanForWrite("u").SetDiscriminator(3); },
                {{"u", R"({"discriminator":3,"q":1.5})"}},
                {"u."},
                {{"SampleData.u.discriminator", "3"}, {"SampleData.u.{_d=2/3}q", "1.5"}}},
        Variant{"EmptySequence",
                {},
                [](DataRef s) { s.LoanForWrite("path").ResizeSequence(0); },
                {{"path", "[]"}},
                {"path"},
                {}},
        Variant{"EmptyString", {}, [](DataRef s) { s.Set("name", ""); }, {{"name", R"("")"}}, {"name"},
                {{"SampleData.name", ""}}}),
    [](const testing::TestParamInfo<Variant>& info) { return info.param.name; });

TEST(DynamicDataDissectorTest, PresentOptionalMemberStandsInItsPlace) {
    const Dissected out = DissectWith(S(), {}, [](DataRef s) {
        FillS(s);
        s.Set("opt", int32_t{6});
    });
    EXPECT_NE(out.json.find(R"("col":2,"opt":6,"name":"abc")"), std::string::npos) << out.json;
    EXPECT_EQ(out.map.at("SampleData.opt"), "6");
    EXPECT_EQ(out.map.at("SampleData.z"), "99");
}

// ---- constructs outside S, each followed by a sentinel -----------------------------------------------------------

struct Shape {
    std::string name;
    std::function<TypePtr()> member; // the type of member "v"; the structure is { v; long z; }
    std::function<void(EngineConfig&)> configure;
    std::function<void(DataRef)> fill; // fills "v" of the structure
    std::string json;                   // of v
    Map entries;                        // of v, without the sentinel's
};

class ConstructTest : public testing::TestWithParam<Shape> {};

TEST_P(ConstructTest, MemberRendersAndTheSentinelFollows) {
    const Shape& c = GetParam();
    const TypePtr type = MakeStruct("Demo::Holder", nullptr, {{"v", c.member()}, {"z", Long()}});
    const Dissected out = DissectWith(type, c.configure, [&](DataRef s) {
        c.fill(s);
        s.Set("z", int32_t{99});
    });
    EXPECT_EQ(out.json, R"({"v":)" + c.json + R"(,"z":99})");
    Map expected = c.entries;
    expected.emplace("SampleData.z", "99");
    EXPECT_EQ(out.map, expected);
}

TypePtr Short() { return MakePrimitive(TypeKind::INT16); }
TypePtr Octet() { return MakePrimitive(TypeKind::BYTE); }
TypePtr Char() { return MakePrimitive(TypeKind::CHAR8); }

template <typename T>
std::function<void(DataRef)> SetV(T value) {
    return [value](DataRef s) { s.Set("v", value); };
}

// v: a sequence of count octets (i % 251), or, with rows, a sequence of rows structures whose member n is such a
// sequence (v[r].n[i] = (r + i) % 251): keys with indices of every width, under outer indices.
Shape OctetSequences(const std::string& name, uint32_t count, uint32_t rows = 0) {
    const auto octets = [count](DataRef sequence, uint32_t shift) {
        std::vector<uint8_t> values(count);
        for (uint32_t i = 0; i < count; ++i) {
            values[i] = static_cast<uint8_t>((i + shift) % 251);
        }
        sequence.AssignPrimitives(std::span<const uint8_t>(values));
    };
    const auto text = [count](uint32_t shift, const std::string& prefix, Map& entries) {
        std::string json = "[";
        for (uint32_t i = 0; i < count; ++i) {
            const std::string value = std::to_string((i + shift) % 251);
            json += (i == 0 ? "" : ",") + value;
            entries.emplace(prefix + "[" + std::to_string(i) + "]", value);
        }
        return json + "]";
    };
    Shape shape{name, nullptr, {}, nullptr, "", {}};
    if (rows == 0) {
        shape.member = [] { return MakeSequence(Octet()); };
        shape.fill = [octets](DataRef s) { octets(s.LoanForWrite("v"), 0); };
        shape.json = text(0, "SampleData.v", shape.entries);
        return shape;
    }
    shape.member = [] { return MakeSequence(MakeStruct("Demo::Row", nullptr, {{"n", MakeSequence(Octet())}})); };
    shape.fill = [octets, rows](DataRef s) {
        for (uint32_t r = 0; r < rows; ++r) {
            octets(s.LoanForWrite("v").LoanForWrite(r + 1).LoanForWrite("n"), r);
        }
    };
    shape.json = "[";
    for (uint32_t r = 0; r < rows; ++r) {
        shape.json += std::string(r == 0 ? "" : ",") + R"({"n":)" +
                      text(r, "SampleData.v[" + std::to_string(r) + "].n", shape.entries) + "}";
    }
    shape.json += "]";
    return shape;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ConstructTest,
    testing::Values(
        Shape{"SequenceOfSequences", [] { return MakeSequence(MakeSequence(Short())); }, {},
              [](DataRef s) {
                  DataRef g = s.LoanForWrite("v");
                  g.LoanForWrite(1).Set(1, int16_t{1});
                  g.LoanForWrite(1).Set(2, int16_t{2});
                  g.LoanForWrite(2).Set(1, int16_t{3});
              },
              "[[1,2],[3]]",
              {{"SampleData.v[0][0]", "1"}, {"SampleData.v[0][1]", "2"}, {"SampleData.v[1][0]", "3"}}},
        Shape{"TwoDimensionalArray", [] { return MakeArray(Long(), {2, 3}); }, {},
              [](DataRef s) {
                  const int32_t m[] = {1, 2, 3, 4, 5, 6};
                  s.LoanForWrite("v").AssignPrimitives(std::span<const int32_t>(m));
              },
              "[1,2,3,4,5,6]",
              {{"SampleData.v[0][0]", "1"}, {"SampleData.v[0][1]", "2"}, {"SampleData.v[0][2]", "3"},
               {"SampleData.v[1][0]", "4"}, {"SampleData.v[1][1]", "5"}, {"SampleData.v[1][2]", "6"}}},
        Shape{"ThreeDimensionalArray", [] { return MakeArray(Short(), {2, 1, 2}); }, {},
              [](DataRef s) {
                  const int16_t m[] = {1, 2, 3, 4};
                  s.LoanForWrite("v").AssignPrimitives(std::span<const int16_t>(m));
              },
              "[1,2,3,4]",
              {{"SampleData.v[0][0][0]", "1"}, {"SampleData.v[0][0][1]", "2"}, {"SampleData.v[1][0][0]", "3"},
               {"SampleData.v[1][0][1]", "4"}}},
        Shape{"ArrayOfStructures", [] { return MakeArray(Point(), {2}); }, {},
              [](DataRef s) {
                  s.LoanForWrite("v").LoanForWrite(1).Set("x", int32_t{1});
                  s.LoanForWrite("v").LoanForWrite(2).Set("y", int32_t{4});
              },
              R"([{"x":1,"y":0},{"x":0,"y":4}])",
              {{"SampleData.v[0].x", "1"}, {"SampleData.v[0].y", "0"}, {"SampleData.v[1].x", "0"},
               {"SampleData.v[1].y", "4"}}},
        Shape{"SequenceOfUnions", [] { return MakeSequence(U()); }, {},
              [](DataRef s) {
                  s.LoanForWrite("v").LoanForWrite(1).Set("p", int32_t{7});
                  s.LoanForWrite("v").LoanForWrite(2).Set("q", 2.5);
              },
              R"([{"discriminator":1,"p":7},{"discriminator":2,"q":2.5}])",
              {{"SampleData.v[0].discriminator", "1"}, {"SampleData.v[0].p", "7"},
               {"SampleData.v[1].discriminator", "2"}, {"SampleData.v[1].{_d=2/3}q", "2.5"}}},
        Shape{"SequenceOfStrings", [] { return MakeSequence(MakeString()); }, {},
              [](DataRef s) {
                  s.LoanForWrite("v").Set(1, "a");
                  s.LoanForWrite("v").Set(2, "bc");
              },
              R"(["a","bc"])", {{"SampleData.v[0]", "a"}, {"SampleData.v[1]", "bc"}}},
        Shape{"ArrayOfEnumerationsByName", [] { return MakeArray(Color(), {2}); },
              [](EngineConfig& c) { c.m_enumOutputFormat = Zendrix::EnumFormat::NAME; },
              [](DataRef s) { s.LoanForWrite("v").Set(2, int32_t{1}); }, R"(["RED","GREEN"])",
              {{"SampleData.v[0]", "RED"}, {"SampleData.v[1]", "GREEN"}}},
        Shape{"OctetSequenceBufferEmpty", [] { return MakeSequence(Octet()); },
              [](EngineConfig& c) { c.m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::BUFFER; },
              [](DataRef) {}, "[]", {}},
        Shape{"OctetSequenceBufferAllZero", [] { return MakeSequence(Octet()); },
              [](EngineConfig& c) { c.m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::BUFFER; },
              [](DataRef s) { s.LoanForWrite("v").ResizeSequence(2); }, R"("0x0000")",
              {{"SampleData.v", "0x0000"}}},
        Shape{"OctetSequenceElements", [] { return MakeSequence(Octet()); }, {},
              [](DataRef s) {
                  const uint8_t b[] = {1, 0, 171};
                  s.LoanForWrite("v").AssignPrimitives(std::span<const uint8_t>(b));
              },
              "[1,0,171]", {{"SampleData.v[0]", "1"}, {"SampleData.v[1]", "0"}, {"SampleData.v[2]", "171"}}},
        OctetSequences("OctetSequenceOfEveryIndexWidth", 1200),
        OctetSequences("OctetSequencesInASequence", 23, 12),
        Shape{"CharSequenceString", [] { return MakeSequence(Char()); },
              [](EngineConfig& c) { c.m_charArrayOutputFormat = Zendrix::CharArrayFormat::STRING; },
              [](DataRef s) {
                  const char t[] = {'a', '\0', 'b'};
                  s.LoanForWrite("v").AssignPrimitives(std::span<const char>(t));
              },
              R"("ab")", {{"SampleData.v", "ab"}}},
        Shape{"TwoDimensionalCharArrayUnderStringStaysElementwise", [] { return MakeArray(Char(), {2, 1}); },
              [](EngineConfig& c) { c.m_charArrayOutputFormat = Zendrix::CharArrayFormat::STRING; },
              [](DataRef s) {
                  const char t[] = {'x', 'y'};
                  s.LoanForWrite("v").AssignPrimitives(std::span<const char>(t));
              },
              R"(["x","y"])", {{"SampleData.v[0][0]", "x"}, {"SampleData.v[1][0]", "y"}}},
        Shape{"NegativeUnionLabel", test_types::Shape, {},
              [](DataRef s) { s.LoanForWrite("v").Set("label", "abc"); },
              R"({"discriminator":-4,"label":"abc"})",
              {{"SampleData.v.discriminator", "-4"}, {"SampleData.v.{_d=-4}label", "abc"}}},
        Shape{"UnmatchedDiscriminatorSelectsTheDefaultCase", test_types::Shape, {},
              [](DataRef s) {
                  DataRef u = s.LoanForWrite("v");
                  u.SetDiscriminator(9);
                  u.LoanSelectedForWrite().Set("x", int32_t{5});
              },
              R"({"discriminator":9,"where":{"x":5,"y":0}})",
              {{"SampleData.v.discriminator", "9"}, {"SampleData.v.{_d=}where.x", "5"},
               {"SampleData.v.{_d=}where.y", "0"}}},
        Shape{"UnreadableDiscriminatorWritesTheSmallestLabel", U, {}, [](DataRef) {}, R"({"discriminator":1})",
              {{"SampleData.v.discriminator", "1"}}},
        Shape{"DiscriminatorThatSelectsNoCaseIsWrittenAlone", U, {},
              [](DataRef s) { s.LoanForWrite("v").SetDiscriminator(99); }, R"({"discriminator":99})",
              {{"SampleData.v.discriminator", "99"}}},
        Shape{"LargestUnsigned64BitDiscriminator",
              [] { return MakeUnion("Demo::U64", MakePrimitive(TypeKind::UINT64), {{"p", Long(), {1}}}); }, {},
              [](DataRef s) { s.LoanForWrite("v").SetDiscriminator(static_cast<int64_t>(UINT64_MAX)); },
              R"({"discriminator":18446744073709551615})", {{"SampleData.v.discriminator", "18446744073709551615"}}},
        Shape{"WideStringIsExactUtf8", [] { return MakeWString(); }, {},
              SetV(std::u16string(u"h\u00e9\U0001F600")), "\"h\u00e9\U0001F600\"",
              {{"SampleData.v", "h\u00e9\U0001F600"}}},
        Shape{"WideCharacterIsItsNumber", [] { return MakePrimitive(TypeKind::CHAR16); }, {}, SetV(u'A'), "65",
              {{"SampleData.v", "65"}}},
        Shape{"Float32", [] { return MakePrimitive(TypeKind::FLOAT32); }, {}, SetV(0.1f), "0.10000000149011612",
              {{"SampleData.v", "0.100000001"}}},
        Shape{"Float64", [] { return MakePrimitive(TypeKind::FLOAT64); }, {}, SetV(0.1), "0.1",
              {{"SampleData.v", "0.10000000000000001"}}},
        Shape{"Float64Whole", [] { return MakePrimitive(TypeKind::FLOAT64); }, {}, SetV(2.0), "2.0",
              {{"SampleData.v", "2"}}},
        Shape{"Int64Smallest", [] { return MakePrimitive(TypeKind::INT64); }, {}, SetV(INT64_MIN),
              "-9223372036854775808", {{"SampleData.v", "-9223372036854775808"}}},
        Shape{"UInt64Largest", [] { return MakePrimitive(TypeKind::UINT64); }, {}, SetV(UINT64_MAX),
              "18446744073709551615", {{"SampleData.v", "18446744073709551615"}}},
        Shape{"Char", [] { return Char(); }, {}, SetV('A'), R"("A")", {{"SampleData.v", "A"}}},
        Shape{"Octet", [] { return Octet(); }, {}, SetV(uint8_t{200}), "200", {{"SampleData.v", "200"}}}),
    [](const testing::TestParamInfo<Shape>& info) { return info.param.name; });

// ---- map nodes of released samples serve the next ones -----------------------------------------------------------

TEST(DynamicDataDissectorTest, EntriesOfAReleasedLargerMapLeaveNothingInTheNextOne) {
    const Shape large = OctetSequences("large", 1500);
    const TypePtr holder = MakeStruct("Demo::Holder", nullptr, {{"v", large.member()}, {"z", Long()}});
    EXPECT_EQ(DissectWith(holder, {}, large.fill).map.size(), 1501u);
    const Dissected out = DissectWith(S(), {}, FillS);
    EXPECT_EQ(out.json, kDefaultJson);
    EXPECT_EQ(out.map, DefaultMap());
}

// Consecutive samples of a type refill the map the previous one released on the thread; each map, metadata
// included, equals the one its sample gives on a thread with nothing kept. A sample without a domain id has all the
// keys of the one before but its last.
TEST(DynamicDataDissectorTest, MapsRefilledFromReleasedOnesEqualMapsBuiltAfresh) {
    const TypePtr holder = MakeStruct("Demo::Holder", nullptr,
                                      {{"a", Long()},
                                       {"v", MakeSequence(Octet())},
                                       {"path", MakeSequence(Point())},
                                       {"z", Long()}});
    TestProcessor processor(holder, MakeConfig());
    const auto dissect = [&](uint32_t octets, uint32_t points, bool domain, int32_t shift) {
        processor.domainId = domain ? std::optional<int64_t>(shift) : std::nullopt;
        DynamicData data(holder);
        DataRef s = data.Ref();
        s.Set("a", shift);
        std::vector<uint8_t> values(octets);
        for (uint32_t i = 0; i < octets; ++i) {
            values[i] = static_cast<uint8_t>(i * 7 + static_cast<uint32_t>(shift));
        }
        s.LoanForWrite("v").AssignPrimitives(std::span<const uint8_t>(values));
        for (uint32_t i = 0; i < points; ++i) {
            DataRef point = s.LoanForWrite("path").LoanForWrite(i + 1);
            point.Set("x", shift + static_cast<int32_t>(i));
        }
        s.Set("z", -shift);
        platform::SampleInfo info = TestProcessor::ActiveSampleInfo();
        info.publicationSequenceNumber = {0, static_cast<uint32_t>(shift)};
        return processor.Dissect(data, nullptr, info)->m_outputter.m_outputMap;
    };
    struct Layout {
        uint32_t octets;
        uint32_t points;
        bool domain;
    };
    const std::vector<Layout> layouts = {{12, 2, true},  {12, 2, true}, {3, 2, true},  {12, 2, true},
                                         {12, 2, false}, {12, 2, true}, {12, 0, true}, {0, 3, true},
                                         {11, 3, true},  {11, 3, true}, {120, 1, true}, {2, 0, false}};
    int32_t shift = 1;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(testing::Message() << layout.octets << " octets, " << layout.points << " points"
                                        << (layout.domain ? "" : ", no domain id"));
        const Map refilled = dissect(layout.octets, layout.points, layout.domain, shift);
        Map fresh;
        std::thread([&] { fresh = dissect(layout.octets, layout.points, layout.domain, shift); }).join();
        EXPECT_EQ(refilled, fresh);
        EXPECT_EQ(refilled.at("SampleData.z"), std::to_string(-shift));
        ++shift;
    }
}

// ---- absent optional members write nothing, nothing inside them either -------------------------------------------

TEST(DynamicDataDissectorTest, AbsentOptionalAggregateWritesNothingInsideIt) {
    const TypePtr inner = MakeStruct("Demo::Inner", nullptr,
                                     {{"arr", MakeArray(Long(), {3})},
                                      {"names", MakeSequence(MakeString())},
                                      {"colors", MakeArray(Color(), {2})},
                                      {"u", U()}});
    const TypePtr type = MakeStruct("Demo::Outer", nullptr,
                                    {{.name = "in", .type = inner, .isOptional = true},
                                     {.name = "vals", .type = MakeArray(Long(), {2}), .isOptional = true},
                                     {.name = "s", .type = MakeString(), .isOptional = true},
                                     {.name = "e", .type = Color(), .isOptional = true},
                                     {.name = "u", .type = U(), .isOptional = true},
                                     {"z", Long()}});
    const Dissected out = DissectWith(type, {}, [](DataRef s) { s.Set("z", int32_t{99}); });
    EXPECT_EQ(out.json, R"({"z":99})");
    EXPECT_EQ(out.map, (Map{{"SampleData.z", "99"}}));
}

TEST(DynamicDataDissectorTest, DerivedStructureListsItsBaseMembersFirst) {
    const Dissected out = DissectWith(test_types::AllTypes(), {}, [](DataRef s) {
        s.Set("id", int32_t{3});
        s.Set("after_opt", int32_t{99});
    });
    EXPECT_TRUE(out.json.starts_with(R"({"id":3,"b":true,)") || out.json.starts_with(R"({"id":3,"b":false,)"))
        << out.json;
    EXPECT_TRUE(out.json.ends_with(R"("after_u":0,"after_opt":99})")) << out.json;
    EXPECT_EQ(out.map.at("SampleData.id"), "3");
    EXPECT_EQ(out.map.at("SampleData.after_opt"), "99");
    EXPECT_EQ(out.map.count("SampleData.opt_l"), 0u);
    EXPECT_EQ(out.map.count("SampleData.opt_pt.x"), 0u);
}

TEST(DynamicDataDissectorTest, UnreadableDiscriminatorIsWarnedOnce) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    const TypePtr type = MakeStruct("Demo::Holder", nullptr, {{"v", U()}, {"z", Long()}});
    DissectWith(type, {}, [](DataRef) {});
    size_t warnings = 0;
    for (const auto& record : log.Records()) {
        if (record.severity == "warning" &&
            record.message.starts_with("Erroneous union discriminator value was provided (possibly due to "
                                       "dispose/unregister message) for a NON-KEY field: v.discriminator - error = ")) {
            ++warnings;
            EXPECT_TRUE(record.message.ends_with(" setting to default value")) << record.message;
        }
    }
    EXPECT_EQ(warnings, 1u);
}

TEST(DynamicDataDissectorTest, DiscriminatorThatSelectsNoCaseIsWarnedAndTheWalkGoesOn) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    const TypePtr type = MakeStruct("Demo::Holder", nullptr, {{"v", U()}, {"z", Long()}});
    const auto out = DissectWith(type, {}, [](DataRef s) {
        s.LoanForWrite("v").SetDiscriminator(0);
        s.Set("z", int32_t{4});
    });
    EXPECT_EQ(out.json, R"({"v":{"discriminator":0},"z":4})");
    EXPECT_EQ(log.Count("warning", "Union discriminator 0 selects no case of union v.discriminator; the union is "
                                   "written with its discriminator alone"),
              1u);
}

// ---- failures end the walk; the sample then has no "SampleData" ---------------------------------------------------

struct Failure {
    std::string name;
    std::function<TypePtr()> member;
    std::function<void(DataRef)> fill;
    std::string message;
};

class FailureTest : public testing::TestWithParam<Failure> {};

TEST_P(FailureTest, WalkEndsWithTheErrorAndNoSampleData) {
    const Failure& f = GetParam();
    const TypePtr type = MakeStruct("Demo::Holder", nullptr, {{"huge", f.member()}, {"z", Long()}});
    auto config = MakeConfig();
    TestProcessor processor(type, config);
    DynamicData data(type);
    f.fill(data.Ref());
    std::shared_ptr<DDSSample> partial;
    try {
        processor.Dissect(data, nullptr, TestProcessor::ActiveSampleInfo(), &partial);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), f.message);
    }
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->m_outputter.m_sampleJson.contains("SampleData"));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailureTest,
    testing::Values(
        Failure{"Float128Member", [] { return MakePrimitive(TypeKind::FLOAT128); }, [](DataRef) {},
                "FLOAT_128_TYPE N/A inhuge"},
        Failure{"Float128Collection", [] { return MakeSequence(MakePrimitive(TypeKind::FLOAT128)); },
                [](DataRef s) { s.LoanForWrite("huge").ResizeSequence(1); }, "FLOAT_128_TYPE N/A in huge"},
        Failure{"WideStringCollection", [] { return MakeSequence(MakeWString()); },
                [](DataRef s) { s.LoanForWrite("huge").ResizeSequence(1); },
                "SEQUENCE_TYPE of WSTRING_TYPE is not supported"}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

// ---- outputs switched off, and types that are no aggregate ---------------------------------------------------------

TEST(DynamicDataDissectorTest, MapOffLeavesTheMapEmptyAndTheJsonComplete) {
    const Dissected out = DissectWith(
        S(), [](EngineConfig& c) { c.m_dissectionBitMap = DissectionBitMap(DissectionBitMap::JSON_OBJECT); }, FillS);
    EXPECT_EQ(out.json, OrderedJson::parse(kDefaultJson).dump());
    EXPECT_TRUE(out.map.empty());
}

TEST(DynamicDataDissectorTest, JsonOffStillBuildsSampleData) {
    const Dissected out = DissectWith(
        S(), [](EngineConfig& c) { c.m_dissectionBitMap = DissectionBitMap(DissectionBitMap::FLAT_MAP); }, FillS);
    EXPECT_EQ(out.json, OrderedJson::parse(kDefaultJson).dump());
    EXPECT_EQ(out.map, DefaultMap());
}

TEST(DynamicDataDissectorTest, TypeThatIsNoAggregateGivesNullSampleData) {
    auto config = MakeConfig();
    TestProcessor processor(Long(), config);
    const auto sample = processor.Dissect(DynamicData(Long()));
    EXPECT_TRUE(sample->m_outputter.m_sampleJson.at("SampleData").is_null());
    EXPECT_TRUE(DataEntries(*sample).empty());
}

TEST(DynamicDataDissectorTest, RootUnionIsAnObjectWithItsDiscriminator) {
    auto config = MakeConfig();
    TestProcessor processor(U(), config);
    DynamicData data(U());
    data.Set("p", int32_t{8});
    const auto sample = processor.Dissect(data);
    EXPECT_EQ(DataJson(*sample), R"({"discriminator":1,"p":8})");
    EXPECT_EQ(DataEntries(*sample), (Map{{"SampleData.discriminator", "1"}, {"SampleData.p", "8"}}));
}

} // namespace
