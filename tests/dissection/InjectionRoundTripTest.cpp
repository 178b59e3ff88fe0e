// A sample dissected to JSON and to the flat map, then injected back from each, equals the original member by
// member (deep comparison of the sample, presence of optional members and union selection included). Injection
// runs with the unused-field check on, so every value dissection writes is also consumed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <span>
#include <string>

#include "support/dissection/Injection.h"
#include "support/dissection/LayoutTypes.h"
#include "support/dissection/SampleFixture.h"
#include "support/platform/SampleTypes.h"

using namespace platform;
using test_dissection::MakeConfig;
using test_dissection::TestProcessor;

namespace {

// These helpers are functions rather than constants, so a case can pass one by name as its type
// factory, as in Member("Octet", Octet, ...), or call it while building a larger type.
TypePtr Long() { return MakePrimitive(TypeKind::INT32); }
TypePtr Short() { return MakePrimitive(TypeKind::INT16); }
TypePtr Octet() { return MakePrimitive(TypeKind::BYTE); }
TypePtr Char() { return MakePrimitive(TypeKind::CHAR8); }
TypePtr Color() { return test_types::Color(); }
TypePtr Point() { return test_types::Point(); }
using injection_types::NestedUnions;
using injection_types::S;
using injection_types::U;

// Gives S the values most of its cases start from. The member opt is not written here; the case
// that wants it present sets it afterwards. Cases that need other values call FillS first and then
// overwrite, so a change here reaches them too.
void FillS(DataRef s) {
    s.Set("a", int32_t{5});
    s.Set("f", true);
    s.LoanForWrite("pt").Set("x", int32_t{1});
    s.LoanForWrite("pt").Set("y", int32_t{2});
    const int32_t arr[] = {7, 8, 9};
    s.LoanForWrite("arr").AssignPrimitives(std::span<const int32_t>(arr));
    DataRef path = s.LoanForWrite("path");
    path.ResizeSequence(2);
    // Element indexes start at 1. The points become (1, 2) for i = 1 and (3, 4) for i = 2, all
    // different, so a swapped member or element fails the comparison.
    for (uint32_t i = 1; i <= 2; ++i) {
        path.LoanForWrite(i).Set("x", static_cast<int32_t>(2 * i - 1));
        path.LoanForWrite(i).Set("y", static_cast<int32_t>(2 * i));
    }
    // No discriminator is set here; the case of the union is chosen by naming its member q.
    s.LoanForWrite("u").Set("q", 1.5);
    s.Set("col", int32_t{2});
    s.Set("name", "abc");
    s.LoanForWrite("c").Set(1, 'h');
    s.LoanForWrite("c").Set(2, 'i');
    // The zero in the middle would expose a conversion that stops at a zero byte, and 171 (0xab)
    // one that treats bytes as signed.
    const uint8_t b[] = {1, 0, 171};
    s.LoanForWrite("b").AssignPrimitives(std::span<const uint8_t>(b));
    s.Set("z", int32_t{99});
}

// One entry of the catalogue. The type and the filling are callables, so both are built when the
// test runs and not when the entry is listed. An empty configure means that the configuration from
// MakeConfig is used as it is.
struct RoundTrip {
    std::string name;
    std::function<TypePtr()> type;
    std::function<void(DataRef)> fill;
    std::function<void(EngineConfig&)> configure = {};
};

// A structure { v; long z; } whose member v has the given type.
RoundTrip Member(std::string name, std::function<TypePtr()> member, std::function<void(DataRef)> fillV,
                 std::function<void(EngineConfig&)> configure = {}) {
    // The closures capture member and fillV by value because the returned entry outlives this
    // call. The member z stands behind v and gets 99 even when fillV writes nothing, so each of
    // these cases also checks that the member after v comes back.
    return {std::move(name),
            [member] { return MakeStruct("Demo::Holder", nullptr, {{"v", member()}, {"z", Long()}}); },
            [fillV](DataRef s) {
                fillV(s);
                s.Set("z", int32_t{99});
            },
            std::move(configure)};
}

// T is deduced from the argument and decides which type Set receives, so callers pass a value of
// the member's own type: 0.1f for FLOAT32, 0.1 for FLOAT64, uint8_t{200} for an octet. The closure
// holds a copy of the value, as it runs after this call has returned. Values such as UINT64_MAX
// would change if they passed through a double on the way.
template <typename T>
std::function<void(DataRef)> SetV(T value) {
    return [value](DataRef s) { s.Set("v", value); };
}

class InjectionRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Both inputs come from a single dissection and are compared with the same original. If only one
// of the two assertions fails, the fault lies on that route, JSON or map, and not in the filling
// of the sample.
TEST_P(InjectionRoundTrip, DissectedJsonAndMapInjectBackToTheSameSample) {
    const RoundTrip& c = GetParam();
    const TypePtr type = c.type();
    auto config = MakeConfig();
    // Formats are changed before the processor and the injection receive the config, because both
    // must agree on how a value is written, for instance an enumeration as value and name. Calling
    // an empty std::function would throw, hence the condition.
    if (c.configure) {
        c.configure(*config);
    }
    DynamicData original(type);
    c.fill(original.Ref());

    TestProcessor processor(type, config);
    const auto dissected = processor.Dissect(original);
    // Only the part under SampleData is handed to the injection; the map below is reduced to the
    // same root, so the two routes carry the same content.
    OrderedJson input = OrderedJson::object();
    input["SampleData"] = dissected->m_outputter.m_sampleJson.at("SampleData");
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : dissected->m_outputter.m_outputMap) {
        // The dot belongs to the prefix: SampleData.z passes, while a key that merely starts with
        // the same letters or lies under another root is left out.
        if (key.starts_with("SampleData.")) {
            map.emplace(key, value);
        }
    }

    const Injection injection(type, config);
    // Adds the injected JSON to the message of either assertion if it fails.
    SCOPED_TRACE(input.dump());
    EXPECT_EQ(injection.FromJson(input), original);
    EXPECT_EQ(injection.FromMap(map), original);
}

// The generator at the end turns each name into part of the test name, so names must be unique and
// free of spaces and punctuation. RoundTrip entries supply a whole root type, while Member entries
// place one type inside the holder structure.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, InjectionRoundTrip,
    testing::Values(
        RoundTrip{"DefaultFormats", S, FillS},
        RoundTrip{"BooleanStringAndEnumValueAndName", S, FillS,
                  [](EngineConfig& c) {
                      c.m_booleanOutputFormat = Zendrix::BooleanFormat::STRING;
                      c.m_enumOutputFormat = Zendrix::EnumFormat::VALUE_AND_NAME;
                  }},
        RoundTrip{"CharArrayAsStringAndOctetArrayAsBuffer", S, FillS,
                  [](EngineConfig& c) {
                      c.m_charArrayOutputFormat = Zendrix::CharArrayFormat::STRING;
                      c.m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::BUFFER;
                  }},
        Member("CharSequenceAsString", [] { return MakeSequence(Char(), 8); },
               [](DataRef s) {
                   // A braced list adds no terminator, so the span has exactly three characters,
                   // fewer than the bound of 8.
                   const char t[] = {'a', 'b', 'c'};
                   s.LoanForWrite("v").AssignPrimitives(std::span<const char>(t));
               },
               [](EngineConfig& c) { c.m_charArrayOutputFormat = Zendrix::CharArrayFormat::STRING; }),
        Member("OctetSequenceAsBuffer", [] { return MakeSequence(Octet()); },
               [](DataRef s) {
                   // There are zeros at both ends, so a conversion that trims zeros or stops at
                   // one would not give back all four bytes.
                   const uint8_t b[] = {0, 1, 0xab, 0};
                   s.LoanForWrite("v").AssignPrimitives(std::span<const uint8_t>(b));
               },
               [](EngineConfig& c) { c.m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::BUFFER; }),
        Member("EmptyOctetSequenceAsBuffer", [] { return MakeSequence(Octet()); }, [](DataRef) {},
               [](EngineConfig& c) { c.m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::BUFFER; }),
        RoundTrip{"UnionFirstCaseOptionalPresentEmptySequenceAndString", S,
                  [](DataRef s) {
                      // FillS has to run first, since the following lines replace its values: u
                      // moves from q to p, path shrinks from two points to none, name becomes
                      // empty and f false. The member opt, which FillS leaves out, is added.
                      FillS(s);
                      s.LoanForWrite("u").Set("p", int32_t{4});
                      s.Set("opt", int32_t{6});
                      s.LoanForWrite("path").ResizeSequence(0);
                      s.Set("name", "");
                      s.Set("f", false);
                  }},
        RoundTrip{"UnionDiscriminatorKeepsItsValue", S,
                  [](DataRef s) {
                      FillS(s);
                      // This follows FillS, which writes q, so 3 is the last value given to the
                      // discriminator and the one expected back.
                      s.LoanForWrite("u").SetDiscriminator(3);
                  }},
        Member("SequenceOfSequences", [] { return MakeSequence(MakeSequence(Short())); },
               [](DataRef s) {
                   // Builds [[1, 2], [3]]. The inner lengths differ, so a mix-up between the inner
                   // sequences shows. Elements are written in ascending order from index 1,
                   // without a ResizeSequence before them.
                   DataRef g = s.LoanForWrite("v");
                   g.LoanForWrite(1).Set(1, int16_t{1});
                   g.LoanForWrite(1).Set(2, int16_t{2});
                   g.LoanForWrite(2).Set(1, int16_t{3});
               }),
        Member("TwoDimensionalArray", [] { return MakeArray(Long(), {2, 3}); },
               [](DataRef s) {
                   // All 2 * 3 = 6 elements are assigned as one flat run. Their values differ, so
                   // a wrong order of rows or columns fails the comparison.
                   const int32_t m[] = {1, 2, 3, 4, 5, 6};
                   s.LoanForWrite("v").AssignPrimitives(std::span<const int32_t>(m));
               }),
        Member("ThreeDimensionalArray", [] { return MakeArray(Short(), {2, 1, 2}); },
               [](DataRef s) {
                   const int16_t m[] = {1, 2, 3, 4};
                   s.LoanForWrite("v").AssignPrimitives(std::span<const int16_t>(m));
               }),
        Member("TwoDimensionalArrayOfStructures", [] { return MakeArray(Point(), {2, 2}); },
               [](DataRef s) {
                   // One running index from 1 to 4 addresses the elements of the 2 by 2 array.
                   // Elements 1 and 3 are not written, and elements 2 and 4 each set a different
                   // member.
                   s.LoanForWrite("v").LoanForWrite(2).Set("x", int32_t{1});
                   s.LoanForWrite("v").LoanForWrite(4).Set("y", int32_t{4});
               }),
        Member("SequenceOfUnions", [] { return MakeSequence(U()); },
               [](DataRef s) {
                   s.LoanForWrite("v").LoanForWrite(1).Set("p", int32_t{7});
                   s.LoanForWrite("v").LoanForWrite(2).Set("q", 2.5);
               }),
        Member("SequenceOfStrings", [] { return MakeSequence(MakeString()); },
               [](DataRef s) {
                   s.LoanForWrite("v").Set(1, "a");
                   s.LoanForWrite("v").Set(2, "bc");
               }),
        Member("ArrayOfEnumerationsByValueAndName", [] { return MakeArray(Color(), {2}); },
               [](DataRef s) { s.LoanForWrite("v").Set(2, int32_t{1}); },
               [](EngineConfig& c) { c.m_enumOutputFormat = Zendrix::EnumFormat::VALUE_AND_NAME; }),
        Member("OctetSequence", [] { return MakeSequence(Octet(), 20); },
               [](DataRef s) {
                   std::vector<uint8_t> bytes(12);
                   // The values run from 250 down to 250 - 11 * 20 = 30. The subtraction is
                   // unsigned, so from 14 elements on it would wrap below zero.
                   for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(250 - i * 20);
                   s.LoanForWrite("v").AssignPrimitives(std::span<const uint8_t>(bytes));
               }),
        Member("TwoDimensionalCharArray", [] { return MakeArray(Char(), {2, 1}); },
               [](DataRef s) {
                   // The second row holds a NUL character, which must come back as an element and
                   // not be taken for the end of a text.
                   const char t[] = {'x', '\0'};
                   s.LoanForWrite("v").AssignPrimitives(std::span<const char>(t));
               }),
        Member("NegativeUnionLabel", test_types::Shape, [](DataRef s) { s.LoanForWrite("v").Set("label", "abc"); }),
        Member("DefaultUnionCase", test_types::Shape,
               [](DataRef s) {
                   DataRef u = s.LoanForWrite("v");
                   // The discriminator must come first: LoanSelectedForWrite names no member and
                   // reaches whichever one the value 9 selects.
                   u.SetDiscriminator(9);
                   u.LoanSelectedForWrite().Set("x", int32_t{5});
               }),
        Member("WideString", [] { return MakeWString(); }, SetV(std::u16string(u"h\u00e9\u20ac\U0001F600"))),
        Member("WideCharacter", [] { return MakePrimitive(TypeKind::CHAR16); }, SetV(u'\u20ac')),
        Member("Float32", [] { return MakePrimitive(TypeKind::FLOAT32); }, SetV(0.1f)),
        Member("Float64", [] { return MakePrimitive(TypeKind::FLOAT64); }, SetV(0.1)),
        Member("Float64Tiny", [] { return MakePrimitive(TypeKind::FLOAT64); }, SetV(-4.9e-324)),
        Member("Int64Smallest", [] { return MakePrimitive(TypeKind::INT64); }, SetV(INT64_MIN)),
        Member("UInt64Largest", [] { return MakePrimitive(TypeKind::UINT64); }, SetV(UINT64_MAX)),
        Member("Char", Char, SetV('A')),
        Member("Octet", Octet, SetV(uint8_t{200})),
        RoundTrip{"NestedUnionsInACase", NestedUnions,
                  [](DataRef s) {
                      // The union inner lies within h, itself a case of the union o. A member
                      // follows each of the two levels, after_inner and after_o, so leaving either
                      // union at the wrong place shows in a neighbour.
                      DataRef holder = s.LoanForWrite("o").LoanForWrite("h");
                      holder.LoanForWrite("inner").SetDiscriminator(3);
                      holder.Set("after_inner", int32_t{7});
                      s.Set("after_o", int32_t{8});
                  }},
        RoundTrip{"UnionDirectlyInACase", NestedUnions,
                  [](DataRef s) {
                      s.LoanForWrite("o").LoanForWrite("direct").Set("p", int32_t{4});
                      s.Set("after_o", int32_t{8});
                  }},
        RoundTrip{"RootUnionMultiLabelCase", test_types::Shape, [](DataRef u) {
                      // The case has several labels, so naming q alone would not say that 3 is
                      // meant; the discriminator is therefore set explicitly.
                      u.SetDiscriminator(3);
                      u.Set("q", 2.5);
                  }},
        RoundTrip{"RootUnionNegativeLabel", test_types::Shape, [](DataRef u) { u.Set("label", "xy"); }},
        RoundTrip{"RootUnionDefaultCase", test_types::Shape,
                  [](DataRef u) { u.LoanForWrite("where").Set("y", int32_t{-3}); }},
        RoundTrip{"RootUnionWithEnumerationDiscriminator", layout_types::Paint,
                  [](DataRef u) {
                      u.SetDiscriminator(1);
                      u.Set("warm", int32_t{12});
                  }},
        RoundTrip{"AllTypes", test_types::AllTypes,
                  [](DataRef s) {
                      // Several members take the limits of their type, such as 255, -32768, 65535
                      // and 4294967295. The members named after_ stand behind strings, nested
                      // types and the optional one, so an error in one of those can also show in
                      // the member that follows.
                      s.Set("id", int32_t{-1});
                      s.Set("b", true);
                      s.Set("o", uint8_t{255});
                      s.Set("s", int16_t{-32768});
                      s.Set("us", uint16_t{65535});
                      // The smallest 32-bit value is written as a difference because the literal
                      // 2147483648 does not fit in an int.
                      s.Set("l", int32_t{-2147483647 - 1});
                      s.Set("ul", uint32_t{4294967295u});
                      s.Set("ll", int64_t{-5});
                      s.Set("ull", uint64_t{5});
                      s.Set("f", 3.25f);
                      s.Set("d", -1e300);
                      s.Set("c", 'z');
                      s.Set("w", u'w');
                      s.Set("e", int32_t{1});
                      // A string made only of digits must come back as text and not turn into a
                      // number.
                      s.Set("str", "12345");
                      s.Set("after_str", int32_t{1});
                      s.Set("wstr", std::u16string(u"\u00fc"));
                      s.Set("after_wstr", int32_t{2});
                      s.LoanForWrite("pt").Set("y", int32_t{3});
                      s.Set("after_pt", int32_t{4});
                      s.LoanForWrite("arr").Set(6, int32_t{6});
                      s.Set("after_arr", int32_t{5});
                      // The sequence gets three elements but only the third is written, so the
                      // first two must return with their defaults.
                      s.LoanForWrite("seq").ResizeSequence(3);
                      s.LoanForWrite("seq").LoanForWrite(3).Set("x", int32_t{9});
                      s.Set("after_seq", int32_t{6});
                      s.LoanForWrite("octets").Set(1, uint8_t{0});
                      s.Set("after_octets", int32_t{7});
                      s.LoanForWrite("u").Set("p", int32_t{8});
                      s.Set("after_u", int32_t{8});
                      // Zero is also what an unwritten x holds, so this checks presence: an opt_pt
                      // with nothing but zeros must not come back as absent.
                      s.LoanForWrite("opt_pt").Set("x", int32_t{0});
                      s.Set("after_opt", int32_t{9});
                  }},
        RoundTrip{"Derived", layout_types::Derived,
                  [](DataRef s) {
                      s.Set("id", int32_t{1});
                      s.Set("b1", int16_t{2});
                      s.LoanForWrite("m").LoanForWrite("in").Set("v", int32_t{3});
                      // This v and the one under m.in share a name but hold 4 and 3, so values
                      // exchanged between the two paths are noticed.
                      s.LoanForWrite("opt").Set("v", int32_t{4});
                      s.Set("after_opt", int32_t{5});
                  }},
        RoundTrip{"Arrays", layout_types::Arrays,
                  [](DataRef s) {
                      // One element of each array is written by its running index and the others
                      // keep their defaults, so a value that returns at another position is
                      // noticed.
                      s.LoanForWrite("two").Set(4, int32_t{4});
                      s.LoanForWrite("three").Set(3, int16_t{3});
                      s.LoanForWrite("structs").LoanForWrite(2).Set("v", int32_t{2});
                      s.Set("after_structs", int32_t{9});
                  }},
        RoundTrip{"Sequences", layout_types::Sequences,
                  [](DataRef s) {
                      s.LoanForWrite("ss").ResizeSequence(2);
                      // The first inner sequence stays empty while the second gets a value at
                      // index 2, so an empty element in front must keep its place.
                      s.LoanForWrite("ss").LoanForWrite(2).Set(2, int16_t{5});
                      // Only the discriminator is written; the selected member keeps its default
                      // and must still come back as selected.
                      s.LoanForWrite("su").LoanForWrite(1).SetDiscriminator(2);
                      s.Set("after_su", int32_t{9});
                  }},
        RoundTrip{"Unions", layout_types::Unions,
                  [](DataRef s) {
                      s.LoanForWrite("paint").Set("cool", "ab");
                      // Each loan of signed reaches the same member of the sample, so the -7 set
                      // here still holds when the next line writes neg.
                      s.LoanForWrite("signed").SetDiscriminator(-7);
                      s.LoanForWrite("signed").Set("neg", int16_t{-2});
                      s.Set("after_signed", int32_t{9});
                  }},
        RoundTrip{"UnionsDefaultAndEnumeration", layout_types::Unions,
                  [](DataRef s) {
                      s.LoanForWrite("paint").SetDiscriminator(0);
                      s.LoanForWrite("signed").SetDiscriminator(42);
                      // The loan depends on the 42 set just before, which selects the member whose
                      // v is written. The union paint gets a discriminator only.
                      s.LoanForWrite("signed").LoanSelectedForWrite().Set("v", int32_t{1});
                  }},
        RoundTrip{"Texts", layout_types::Texts,
                  [](DataRef s) {
                      s.Set("s10", "0123456789");
                      // Ten characters of one char16_t each, but two bytes each in UTF-8, so a
                      // length counted in bytes would be 20.
                      s.Set("w10", std::u16string(10, u'\u00e9'));
                      // A single character that takes two char16_t units, a surrogate pair, which
                      // must be converted together.
                      s.Set("w", std::u16string(u"\U0001F600"));
                      s.Set("col", int32_t{2});
                  }},
        RoundTrip{"Bytes", layout_types::Bytes,
                  [](DataRef s) {
                      // The arrays and sequences of characters and octets here get one element
                      // each, at differing positions, so both the position and the unwritten
                      // elements before it must be kept.
                      s.LoanForWrite("name").Set(1, 'n');
                      s.LoanForWrite("data").Set(3, uint8_t{3});
                      s.LoanForWrite("aname").Set(2, 'a');
                      s.LoanForWrite("adata").Set(1, uint8_t{9});
                      s.LoanForWrite("grid").Set(2, 'g');
                      s.Set("aliased", int32_t{11});
                  }}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

} // namespace
