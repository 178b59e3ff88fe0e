#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dissection/DynamicDataInjector.h"
#include "support/CapturedLog.h"
#include "support/dissection/Injection.h"
#include "support/dissection/LayoutTypes.h"
#include "support/platform/SampleTypes.h"

using platform::DataRef;
using platform::DynamicData;
using platform::MakeArray;
using platform::MakePrimitive;
using platform::MakeSequence;
using platform::MakeString;
using platform::MakeStruct;
using platform::MakeUnion;
using platform::MakeWString;
using platform::TypeKind;
using platform::TypePtr;

namespace {

TypePtr Long() { return MakePrimitive(TypeKind::INT32); }

using injection_types::NestedUnions;
TypePtr DemoS() { return injection_types::S(); }

void SetPoint(DataRef point, int32_t x, int32_t y) {
    point.Set("x", x);
    point.Set("y", y);
}

// a=5, f=true, pt={1,2}, arr={7,8,9}, path=[{1,2},{3,4}], u: disc 2, q=1.5, col=BLUE, opt absent, name="abc",
// c={'h','i',0,0}, b={1,0,171}, z=99.
DynamicData DemoSample() {
    DynamicData sample(DemoS());
    sample.Set("a", int32_t{5});
    sample.Set("f", true);
    SetPoint(sample.LoanForWrite("pt"), 1, 2);
    DataRef arr = sample.LoanForWrite("arr");
    for (uint32_t i = 1; i <= 3; ++i) {
        arr.Set(i, static_cast<int32_t>(6 + i));
    }
    DataRef path = sample.LoanForWrite("path");
    path.ResizeSequence(2);
    SetPoint(path.LoanForWrite(1u), 1, 2);
    SetPoint(path.LoanForWrite(2u), 3, 4);
    DataRef u = sample.LoanForWrite("u");
    u.SetDiscriminator(2);
    u.Set("q", 1.5);
    sample.Set("col", int32_t{2});
    sample.Set("name", "abc");
    DataRef c = sample.LoanForWrite("c");
    c.Set(1u, 'h');
    c.Set(2u, 'i');
    DataRef b = sample.LoanForWrite("b");
    b.Set(1u, uint8_t{1});
    b.Set(3u, uint8_t{171});
    sample.Set("z", int32_t{99});
    return sample;
}

const char* const kDemoJson = R"({"SampleData":{"a":5,"f":true,"pt":{"x":1,"y":2},"arr":[7,8,9],
    "path":[{"x":1,"y":2},{"x":3,"y":4}],"u":{"discriminator":2,"q":1.5},"col":2,"name":"abc",
    "c":["h","i","\u0000","\u0000"],"b":[1,0,171],"z":99}})";

std::map<std::string, std::string> DemoMap() {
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
            {"SampleData.c[2]", std::string(1, '\0')},
            {"SampleData.c[3]", std::string(1, '\0')},
            {"SampleData.b[0]", "1"},
            {"SampleData.b[1]", "0"},
            {"SampleData.b[2]", "171"},
            {"SampleData.z", "99"}};
}

} // namespace

TEST(DynamicDataInjector, CatalogueJsonFillsEveryMember) {
    const Injection injection(DemoS());
    EXPECT_EQ(injection.FromJsonText(kDemoJson), DemoSample());
}

TEST(DynamicDataInjector, CatalogueFlatMapFillsEveryMember) {
    const Injection injection(DemoS());
    EXPECT_EQ(injection.FromMap(DemoMap()), DemoSample());
}

TEST(DynamicDataInjector, CatalogueVariantsReadBack) {
    const Injection injection(DemoS());
    DynamicData expected = DemoSample();
    expected.Set("opt", int32_t{6});
    DataRef u = expected.LoanForWrite("u");
    u.SetDiscriminator(1);
    u.Set("p", int32_t{4});
    expected.Set("f", false);
    // Boolean as the STRING format writes it, enumeration as VALUE_AND_NAME, union case p, optional present.
    OrderedJson input = OrderedJson::parse(kDemoJson);
    input["SampleData"]["f"] = "FALSE";
    input["SampleData"]["col"] = "(2) - BLUE";
    input["SampleData"]["u"] = OrderedJson::parse(R"({"discriminator":1,"p":4})");
    input["SampleData"]["opt"] = 6;
    EXPECT_EQ(injection.FromJson(input), expected);

    std::map<std::string, std::string> map = DemoMap();
    map.erase("SampleData.u.{_d=2/3}q");
    map["SampleData.u.discriminator"] = "1";
    map["SampleData.u.p"] = "4";
    map["SampleData.f"] = "FALSE";
    map["SampleData.col"] = "(2) - BLUE";
    map["SampleData.opt"] = "6";
    EXPECT_EQ(injection.FromMap(map), expected);
}

TEST(DynamicDataInjector, UnionInsideAnotherUnionsCaseKeepsTheCasesLaterMembers) {
    const Injection injection(NestedUnions());
    DynamicData expected = injection.Empty();
    DataRef outer = expected.LoanForWrite("o");
    outer.SetDiscriminator(1);
    DataRef holder = outer.LoanForWrite("h");
    DataRef inner = holder.LoanForWrite("inner");
    inner.SetDiscriminator(3);
    inner.Set("q", 2.5);
    holder.Set("after_inner", int32_t{7});
    expected.Set("after_o", int32_t{8});

    EXPECT_EQ(injection.FromJsonText(R"({"SampleData":{"o":{"discriminator":1,
        "h":{"inner":{"discriminator":3,"q":2.5},"after_inner":7}},"after_o":8}})"),
              expected);
    EXPECT_EQ(injection.FromMap({{"SampleData.o.discriminator", "1"},
                                 {"SampleData.o.h.inner.discriminator", "3"},
                                 {"SampleData.o.h.inner.{_d=2/3}q", "2.5"},
                                 {"SampleData.o.h.after_inner", "7"},
                                 {"SampleData.after_o", "8"}}),
              expected);

    DynamicData direct = injection.FromJsonText(
        R"({"SampleData":{"o":{"discriminator":2,"direct":{"discriminator":1,"p":4}},"after_o":9}})");
    EXPECT_EQ(direct.Loan("o").Loan("direct").Get<int32_t>("p"), 4);
    EXPECT_EQ(direct.Get<int32_t>("after_o"), 9);
}

TEST(DynamicDataInjector, GivenDiscriminatorIsTheOneWritten) {
    const Injection injection(DemoS());
    const DynamicData three = injection.FromJsonText(R"({"SampleData":{"u":{"discriminator":3,"q":1.5}}})");
    EXPECT_EQ(three.Loan("u").Discriminator(), 3);
    EXPECT_EQ(three.Loan("u").Get<double>("q"), 1.5);

    // Without the case's value the discriminator still selects it, at its default value.
    const DynamicData alone = injection.FromJsonText(R"({"SampleData":{"u":{"discriminator":3}}})");
    EXPECT_EQ(alone.Loan("u").Discriminator(), 3);
    EXPECT_EQ(alone.Loan("u").Get<double>("q"), 0.0);

    // Without a discriminator the case present in the input is selected by its first label.
    const DynamicData byCase = injection.FromJsonText(R"({"SampleData":{"u":{"q":1.5}}})");
    EXPECT_EQ(byCase.Loan("u").Discriminator(), 2);
}

TEST(DynamicDataInjector, WideStringsAreConvertedFromUtf8Exactly) {
    const Injection injection(layout_types::Texts());
    const DynamicData sample = injection.FromJsonText(
        "{\"SampleData\":{\"w10\":\"h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\",\"w\":\"\xC3\xBF\"}}");
    EXPECT_EQ(sample.Get<std::u16string>("w10"), u"h\u00E9\u20AC\U0001F600");
    EXPECT_EQ(sample.Get<std::u16string>("w"), u"\u00FF");
    // The bound counts UTF-16 units, not UTF-8 bytes: ten two-byte characters fit a bound of 10.
    std::string tenCharacters;
    for (int i = 0; i < 10; ++i) {
        tenCharacters += "\xC3\xA9";
    }
    const DynamicData ten = injection.FromJsonText("{\"SampleData\":{\"w10\":\"" + tenCharacters + "\"}}");
    EXPECT_EQ(ten.Get<std::u16string>("w10"), std::u16string(10, u'\u00E9'));
}

TEST(DynamicDataInjector, DefaultCaseIsInjected) {
    const Injection injection(test_types::Shape());
    const DynamicData byDiscriminator =
        injection.FromJsonText(R"({"SampleData":{"discriminator":9,"where":{"x":1,"y":2}}})");
    EXPECT_EQ(byDiscriminator.Discriminator(), 9);
    EXPECT_EQ(byDiscriminator.Loan("where").Get<int32_t>("y"), 2);

    const DynamicData byCase = injection.FromJsonText(R"({"SampleData":{"where":{"x":1,"y":2}}})");
    ASSERT_NE(byCase.SelectedMember(), nullptr);
    EXPECT_EQ(byCase.SelectedMember()->name, "where");
    EXPECT_EQ(byCase.Loan("where").Get<int32_t>("x"), 1);

    EXPECT_EQ(injection.FromMap({{"SampleData.discriminator", "9"},
                                 {"SampleData.{_d=}where.x", "1"},
                                 {"SampleData.{_d=}where.y", "2"}}),
              byDiscriminator);
}

TEST(DynamicDataInjector, RootUnionLeafCasesAreInjectedLikeNestedOnes) {
    const Injection injection(test_types::Shape());
    struct Case {
        std::string json;
        std::map<std::string, std::string> map;
        int64_t discriminator;
        std::string member;
    };
    const std::vector<Case> cases = {
        {R"({"SampleData":{"discriminator":1,"p":4}})",
         {{"SampleData.discriminator", "1"}, {"SampleData.p", "4"}}, 1, "p"},
        {R"({"SampleData":{"discriminator":3,"q":2.5}})",
         {{"SampleData.discriminator", "3"}, {"SampleData.{_d=2/3}q", "2.5"}}, 3, "q"},
        {R"({"SampleData":{"discriminator":-4,"label":"abc"}})",
         {{"SampleData.discriminator", "-4"}, {"SampleData.{_d=-4}label", "abc"}}, -4, "label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const DynamicData fromJson = injection.FromJsonText(c.json);
        EXPECT_EQ(fromJson.Discriminator(), c.discriminator);
        ASSERT_NE(fromJson.SelectedMember(), nullptr);
        EXPECT_EQ(fromJson.SelectedMember()->name, c.member);
        EXPECT_EQ(injection.FromMap(c.map), fromJson);
    }
    EXPECT_EQ(injection.FromJsonText(R"({"SampleData":{"discriminator":2,"q":2.5}})").Get<double>("q"), 2.5);
    EXPECT_EQ(injection.FromJsonText(R"({"SampleData":{"discriminator":-4,"label":"abc"}})").Get<std::string>("label"),
              "abc");
}

TEST(DynamicDataInjector, BadInputIsRefusedWithPathValueAndReason) {
    struct Row {
        TypePtr type;
        std::string input; // the "SampleData" object
        std::string error;
    };
    const TypePtr demo = DemoS();
    const TypePtr texts = layout_types::Texts();
    const TypePtr all = test_types::AllTypes();
    const std::vector<Row> rows = {
        // values that do not parse
        {demo, R"({"a":"abc"})", "Erroneous value 'abc' provided for field 'SampleData.a' Error = stol"},
        {demo, R"({"a":1.5})", "Erroneous value '1.5' provided for field 'SampleData.a' Error = not a whole number"},
        {demo, R"({"a":"1e3"})", "Erroneous value '1e3' provided for field 'SampleData.a' Error = not a whole number"},
        {demo, R"({"f":"yes"})", "Erroneous value 'yes' provided for a boolean field 'SampleData.f"},
        {demo, R"({"c":["ab"]})",
         "Erroneous value 'ab' provided for field 'SampleData.c[0]' Error = Out of range value 'ab' provided for "
         "field 'SampleData.c[0]'. Can only provide a single charecter as input."},
        {all, R"({"d":"x1"})", "Erroneous value 'x1' provided for field 'SampleData.d' Error = stod"},
        {all, R"({"f":"1e39"})", "Erroneous value '1e39' provided for field 'SampleData.f' Error = stof"},
        {all, R"({"f":"1e-50"})", "Erroneous value '1e-50' provided for field 'SampleData.f' Error = stof"},
        {demo, R"({"a":""})", "Invalid empty input ('') provided for field: SampleData.a"},
        {demo, R"({"arr":[1,""]})", "Invalid empty input ('') provided for field: SampleData.arr[1]"},
        // out of range
        {demo, R"({"a":2147483648})",
         "Erroneous value '2147483648' provided for field 'SampleData.a' Error = out of range (-2147483648 to "
         "2147483647)"},
        {demo, R"({"b":[1,0,300]})",
         "Erroneous value '300' provided for field 'SampleData.b[2]' Error = out of range (0 to 255)"},
        {all, R"({"ul":-1})", "Erroneous value '-1' provided for field 'SampleData.ul' Error = out of range (0 to "
                              "4294967295)"},
        {all, R"({"w":70000})", "Erroneous value '70000' provided for field 'SampleData.w' Error = out of range (0 "
                                "to 65535)"},
        {all, R"({"ll":"9223372036854775808"})",
         "Erroneous value '9223372036854775808' provided for field 'SampleData.ll' Error = out of range "
         "(-9223372036854775808 to 9223372036854775807)"},
        {all, R"({"ll":-18446744073709551616})",
         "Erroneous value '-1.8446744073709552e+19' provided for field 'SampleData.ll' Error = out of range "
         "(-9223372036854775808 to 9223372036854775807)"},
        {all, R"({"ull":18446744073709551616})",
         "Erroneous value '1.8446744073709552e+19' provided for field 'SampleData.ull' Error = out of range (0 to "
         "18446744073709551615)"},
        {all, R"({"ull":"99999999999999999999"})",
         "Erroneous value '99999999999999999999' provided for field 'SampleData.ull' Error = out of range (0 to "
         "18446744073709551615)"},
        {all, R"({"l":1.5e10})",
         "Erroneous value '15000000000' provided for field 'SampleData.l' Error = out of range (-2147483648 to "
         "2147483647)"},
        {all, R"({"l":1.5})", "Erroneous value '1.5' provided for field 'SampleData.l' Error = not a whole number"},
        // a NUL inside a string
        {texts, R"({"s":"ab\u0000"})",
         "Provided string value on field 'SampleData.s' holds a NUL character (\\u0000) at position 2; a DDS string "
         "cannot carry one"},
        {all, R"({"w":"\u0000"})",
         "Erroneous value '\\u0000' provided for field 'SampleData.w' Error = a number cannot hold a NUL character"},
        {all, R"({"l":"1\u0000"})",
         "Erroneous value '1\\u0000' provided for field 'SampleData.l' Error = a number cannot hold a NUL character"},
        {texts, R"({"w":"a\u0000b"})",
         "Provided wide string value on field 'SampleData.w' holds a NUL character (\\u0000) at position 1; a DDS "
         "wide string cannot carry one"},
        {texts, R"({"w10":"\u0000"})",
         "Provided wide string value on field 'SampleData.w10' holds a NUL character (\\u0000) at position 0; a DDS "
         "wide string cannot carry one"},
        // beyond a bound
        {texts, R"({"s10":"12345678901"})",
         "Provided string value '12345678901' on field 'SampleData.s10 is longer than its maximum '10"},
        {texts, R"({"w10":"12345678901"})",
         "Provided string value '12345678901' on field 'SampleData.w10 is longer than its maximum '10"},
        {all, R"({"seq":[{},{},{},{}]})",
         "User provided a higher seuqence relative to the sequence maximum size. FieldName SampleData.seq .User "
         "provided sequence index: 4 .Sequence max size: 3"},
        {demo, R"({"arr":[1,2,3,4]})",
         "User provided a higher seuqence relative to the sequence maximum size. FieldName SampleData.arr .User "
         "provided sequence index: 4 .Sequence max size: 3"},
        {all, R"({"arr":[[1,2,3,4],[5,6]]})",
         "User provided a higher seuqence relative to the sequence maximum size. FieldName SampleData.arr[0] .User "
         "provided sequence index: 4 .Sequence max size: 3"},
        {all, R"({"octets":{"70000":1}})",
         "Index 70000 given for field 'SampleData.octets' leaves more than 65536 elements without a value"},
        // unknown enumerators and discriminators
        {demo, R"({"col":42})", "Out of range value '42' was provided for enum field 'SampleData.col"},
        {demo, R"({"col":"BLUE"})", "Erroneous value 'BLUE' provided for field 'SampleData.col' Error = stol"},
        {demo, R"({"u":{"discriminator":99,"p":1}})",
         "Invalid discriminator value '99' was provided for field SampleData.u.discriminator"},
        // the wrong JSON kind
        {demo, R"({"a":{"x":1}})",
         "Expected boolean or number for field 'SampleData.a' .Received an object / array instead :{\"x\":1}"},
        {demo, R"({"name":null})",
         "Expected boolean or number for field 'SampleData.name' .Received an object / array instead :null"},
        {demo, R"({"arr":[1,null]})", "Value of field 'SampleData.arr[1] cannot be null"},
        {demo, R"({"pt":[1,2]})", "Expected an object for field 'SampleData.pt' .Received instead :[1,2]"},
        {demo, R"({"u":2})", "Expected an object for field 'SampleData.u' .Received instead :2"},
        {demo, R"({"path":[{"x":1},3]})", "Expected an object for field 'SampleData.path[1]' .Received instead :3"},
        {all, R"({"octets":"0x1"})",
         "Erroneous value '0x1' provided for field 'SampleData.octets' Error = not two hexadecimal digits per octet"},
        {demo, R"({"c":"hello"})",
         "User provided a higher seuqence relative to the sequence maximum size. FieldName SampleData.c .User "
         "provided sequence index: 5 .Sequence max size: 4"},
        {all, R"({"arr":[[[1]]]})",
         "Cannot process a 3 dimentional array (only 2d is supported). Field -  'SampleData.arr[0]"},
        {all, R"({"arr":[[1,2,3],4]})",
         "Expected a row of 3 elements for field 'SampleData.arr[1]' .Received instead :4"},
        // fields no member consumes
        {demo, R"({"a":1,"extra":2})", "User provided input includes unused fields: /SampleData/extra ; "},
        {demo, R"({"u":{"discriminator":1,"p":4,"q":1.5}})",
         "User provided input includes unused fields: /SampleData/u/q ; "},
        {demo, R"({"pt":{"x":1,"z":3},"zz":[1,2]})",
         "User provided input includes unused fields: /SampleData/pt/z ; /SampleData/zz/0 ; /SampleData/zz/1 ; "},
        {demo, R"({})", "User provided input includes unused fields: /SampleData ; "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        const Injection injection(row.type);
        EXPECT_EQ(injection.ErrorOf(R"({"SampleData":)" + row.input + "}"), row.error);
    }
}

// Members given at the top level, without the "SampleData" object that holds them, are all unused: the error says
// where they belong, in JSON text and in a flat map alike.
TEST(DynamicDataInjector, MembersOutsideSampleDataAreRefusedNamingTheWrapper) {
    const Injection injection(DemoS());
    const std::string hint = "(the input has no \"SampleData\" member: the sample's members go under it, as "
                             "{\"SampleData\":{...}} in JSON text and as keys \"SampleData.<member>\" in a flat map)";
    EXPECT_EQ(injection.ErrorOf(R"({"a":1,"pt":{"x":2}})"),
              "User provided input includes unused fields: /a ; /pt/x ; " + hint);
    std::string mapError = "no error";
    try {
        injection.FromMap({{"a", "1"}});
    } catch (const std::exception& error) {
        mapError = error.what();
    }
    EXPECT_EQ(mapError, "User provided input includes unused fields: /a ; " + hint);
    // With the wrapper, unused members get no hint; without validation a bare object fails nothing.
    EXPECT_EQ(injection.ErrorOf(R"({"SampleData":{"a":1},"extra":2})"),
              "User provided input includes unused fields: /extra ; ");
    EXPECT_EQ(injection.ErrorOf(R"({"a":1})", false), "no error");
}

TEST(DynamicDataInjector, WholeNumbersInAnyJsonNotationFillIntegers) {
    const Injection injection(test_types::AllTypes());
    const DynamicData sample = injection.FromJsonText(
        R"({"SampleData":{"l":1e3,"s":"12abc","ll":-9223372036854775808,"ull":18446744073709551615,"o":"255",
            "us":12.0,"w":65,"c":"A","b":true}})");
    EXPECT_EQ(sample.Get<int32_t>("l"), 1000);
    EXPECT_EQ(sample.Get<int16_t>("s"), 12); // a leading number is read, as the text conversions do
    EXPECT_EQ(sample.Get<int64_t>("ll"), INT64_MIN);
    EXPECT_EQ(sample.Get<uint64_t>("ull"), UINT64_MAX);
    EXPECT_EQ(sample.Get<uint8_t>("o"), 255);
    EXPECT_EQ(sample.Get<uint16_t>("us"), 12);
    EXPECT_EQ(sample.Get<char16_t>("w"), u'A');
    EXPECT_EQ(sample.Get<char>("c"), 'A');
    EXPECT_TRUE(sample.Get<bool>("b"));

    // Subnormal numbers are values like any other.
    const DynamicData tiny = injection.FromJsonText(R"({"SampleData":{"f":"1e-40","d":-4.9e-324}})");
    EXPECT_EQ(tiny.Get<float>("f"), 1e-40f);
    EXPECT_EQ(tiny.Get<double>("d"), -4.9e-324);
}

TEST(DynamicDataInjector, FailedInjectionLeavesTheSampleUnchanged) {
    const Injection injection(DemoS());
    DynamicData sample = DemoSample();
    const OrderedJson input = OrderedJson::parse(R"({"SampleData":{"a":1,"pt":{"x":5},"name":"x","col":7}})");
    EXPECT_THROW(DynamicDataInjector(sample, input, &injection.Processor().columns, injection.Config(), false),
                 std::runtime_error);
    EXPECT_EQ(sample, DemoSample());

    const OrderedJson unused = OrderedJson::parse(R"({"SampleData":{"a":1},"extra":1})");
    EXPECT_THROW(DynamicDataInjector(sample, unused, &injection.Processor().columns, injection.Config(), true),
                 std::runtime_error);
    EXPECT_EQ(sample, DemoSample());

    // A successful injection replaces the whole value: what the input does not name is the default.
    DynamicDataInjector(sample, OrderedJson::parse(R"({"SampleData":{"a":1}})"), &injection.Processor().columns,
                        injection.Config(), true);
    DynamicData expected = injection.Empty();
    expected.Set("a", int32_t{1});
    EXPECT_EQ(sample, expected);
}

TEST(DynamicDataInjector, InvalidUtf8ForAWideStringIsRefused) {
    const Injection injection(layout_types::Texts());
    try {
        injection.FromMap({{"SampleData.w", "a\xFF"}});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Erroneous value 'a\xFF' provided for field 'SampleData.w' "
                                                      "Error = "))
            << e.what();
    }
}

TEST(DynamicDataInjector, EmptyInputAndMissingMembersKeepDefaults) {
    const Injection injection(DemoS());
    EXPECT_EQ(injection.FromJsonText("{}"), injection.Empty());
    EXPECT_EQ(injection.FromJsonText(R"({"SampleData":{}})", false), injection.Empty());
    // A STRING takes the empty text; the union without discriminator nor case stays without selection.
    const DynamicData sample = injection.FromJsonText(R"({"SampleData":{"name":"","z":3}})");
    EXPECT_EQ(sample.Get<std::string>("name"), "");
    EXPECT_EQ(sample.Get<int32_t>("z"), 3);
    EXPECT_FALSE(sample.Loan("u").HasDiscriminator());
}

TEST(DynamicDataInjector, MissingLeavesAreTracedOneByOne) {
    SKIP_UNLESS_LOGGED(Zendrix::trace);
    const Injection injection(test_types::Point());
    CapturedLog log;
    injection.FromJsonText(R"({"SampleData":{"y":1}})");
    EXPECT_EQ(log.Count("trace", "no value provided for field: x . Assigning default/null value"), 1u);
    EXPECT_EQ(log.Count("trace", "no value provided for field: y . Assigning default/null value"), 0u);
}

TEST(DynamicDataInjector, WithoutValidationOnlyTheChosenCaseIsWritten) {
    const Injection injection(DemoS());
    const DynamicData byDiscriminator =
        injection.FromJsonText(R"({"SampleData":{"u":{"discriminator":2,"p":4,"q":1.5}}})", false);
    EXPECT_EQ(byDiscriminator.Loan("u").SelectedMember()->name, "q");
    const DynamicData firstGiven = injection.FromJsonText(R"({"SampleData":{"u":{"q":1.5,"p":4}}})", false);
    EXPECT_EQ(firstGiven.Loan("u").SelectedMember()->name, "p"); // the first case in type order
}

TEST(DynamicDataInjector, EnumerationsByValueOrDissectionText) {
    const Injection injection(DemoS());
    for (const std::string value : {"2", "\"2\"", "\"(2) - BLUE\"", "\"2 - BLUE\""}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(injection.FromJsonText(R"({"SampleData":{"col":)" + value + "}}").Get<int32_t>("col"), 2);
    }
    const Injection paint(layout_types::Paint());
    const DynamicData cool = paint.FromJsonText(R"({"SampleData":{"discriminator":"(2) - BLUE","cool":"ab"}})");
    EXPECT_EQ(cool.Discriminator(), 2);
    EXPECT_EQ(cool.Get<std::string>("cool"), "ab");
}

TEST(DynamicDataInjector, OptionalMembersArePresentOnlyWhenGiven) {
    const Injection injection(test_types::AllTypes());
    const DynamicData absent = injection.FromJsonText(R"({"SampleData":{"after_opt":1}})");
    EXPECT_FALSE(absent.MemberExists("opt_l"));
    EXPECT_FALSE(absent.MemberExists("opt_pt"));

    const DynamicData present = injection.FromJsonText(R"({"SampleData":{"opt_l":0,"opt_pt":{"y":2}}})");
    EXPECT_TRUE(present.MemberExists("opt_l"));
    ASSERT_TRUE(present.MemberExists("opt_pt"));
    EXPECT_EQ(present.Loan("opt_pt").Get<int32_t>("y"), 2);

    // An empty object or null, as dissection writes a present member with nothing inside, makes it present.
    for (const std::string empty : {"{}", "null"}) {
        const DynamicData defaulted = injection.FromJsonText(R"({"SampleData":{"opt_pt":)" + empty + "}}");
        EXPECT_TRUE(defaulted.MemberExists("opt_pt")) << empty;
    }
}

TEST(DynamicDataInjector, CollectionShapes) {
    const Injection injection(test_types::AllTypes());
    // A scalar is the one element; with validation its own pointer stays unused.
    const DynamicData scalar = injection.FromJsonText(R"({"SampleData":{"octets":5}})", false);
    EXPECT_EQ(scalar.Loan("octets").PrimitiveElements<uint8_t>().size(), 1u);
    EXPECT_EQ(injection.ErrorOf(R"({"SampleData":{"octets":5}})"),
              "User provided input includes unused fields: /SampleData/octets ; ");
    // An empty array is consumed and fills nothing.
    EXPECT_EQ(injection.FromJsonText(R"({"SampleData":{"octets":[],"seq":[]}})"), injection.Empty());

    // A two-dimensional array given flat, as dissection writes it, or as rows, as the flat map's keys give it.
    const DynamicData flat = injection.FromJsonText(R"({"SampleData":{"arr":[1,2,3,4,5,6]}})");
    EXPECT_EQ(injection.FromJsonText(R"({"SampleData":{"arr":[[1,2,3],[4,5,6]]}})"), flat);
    EXPECT_EQ(injection.FromMap({{"SampleData.arr[0][0]", "1"},
                                 {"SampleData.arr[0][1]", "2"},
                                 {"SampleData.arr[0][2]", "3"},
                                 {"SampleData.arr[1][0]", "4"},
                                 {"SampleData.arr[1][1]", "5"},
                                 {"SampleData.arr[1][2]", "6"}}),
              flat);
    const std::vector<int32_t> elements(flat.Loan("arr").PrimitiveElements<int32_t>().begin(),
                                        flat.Loan("arr").PrimitiveElements<int32_t>().end());
    EXPECT_EQ(elements, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    // Flat-map keys that skip index 0 give objects named by index: each element goes to its own position.
    const DynamicData sparse = injection.FromMap({{"SampleData.seq[1].y", "4"}, {"SampleData.arr[1][2]", "6"}});
    EXPECT_EQ(sparse.Loan("seq").MemberCount(), 2u);
    EXPECT_EQ(sparse.Loan("seq").Loan(2u).Get<int32_t>("y"), 4);
    EXPECT_EQ(sparse.Loan("arr").Get<int32_t>(6u), 6);
    // A short row leaves the rest of its row at the default.
    const DynamicData shortRow = injection.FromJsonText(R"({"SampleData":{"arr":[[1],[4,5,6]]}})");
    EXPECT_EQ(shortRow.Loan("arr").Get<int32_t>(4u), 4);
    EXPECT_EQ(shortRow.Loan("arr").Get<int32_t>(2u), 0);
}

TEST(DynamicDataInjector, ThreeDimensionalArraysAndSequencesOfSequences) {
    const Injection arrays(layout_types::Arrays());
    const DynamicData flat = arrays.FromJsonText(
        R"({"SampleData":{"one":[1,2,3],"two":[1,2,3,4],"three":[1,2,3,4],"structs":[{"v":1},{"v":2}],
            "after_structs":9}})");
    EXPECT_EQ(arrays.FromJsonText(R"({"SampleData":{"one":[1,2,3],"two":[[1,2],[3,4]],"three":[[[1,2]],[[3,4]]],
            "structs":[{"v":1},{"v":2}],"after_structs":9}})"),
              flat);
    EXPECT_EQ(flat.Loan("structs").Loan(2u).Get<int32_t>("v"), 2);
    EXPECT_EQ(flat.Get<int32_t>("after_structs"), 9);

    const Injection sequences(layout_types::Sequences());
    const DynamicData nested = sequences.FromJsonText(
        R"({"SampleData":{"ss":[[1,2],[3]],"after_ss":4,"su":[{"discriminator":2,"q":0.5},{"discriminator":1,"p":7}],
            "after_su":5}})");
    EXPECT_EQ(nested.Loan("ss").MemberCount(), 2u);
    EXPECT_EQ(nested.Loan("ss").Loan(1u).Get<int16_t>(2u), 2);
    EXPECT_EQ(nested.Loan("ss").Loan(2u).MemberCount(), 1u);
    EXPECT_EQ(nested.Loan("su").Loan(2u).Get<int32_t>("p"), 7);
    EXPECT_EQ(nested.Get<int32_t>("after_su"), 5);
    EXPECT_EQ(sequences.FromMap({{"SampleData.ss[0][0]", "1"},
                                 {"SampleData.ss[0][1]", "2"},
                                 {"SampleData.ss[1][0]", "3"},
                                 {"SampleData.after_ss", "4"},
                                 {"SampleData.su[0].discriminator", "2"},
                                 {"SampleData.su[0].{_d=2/3}q", "0.5"},
                                 {"SampleData.su[1].discriminator", "1"},
                                 {"SampleData.su[1].p", "7"},
                                 {"SampleData.after_su", "5"}}),
              nested);
    // The inner sequence's own bound (2) holds for every element.
    EXPECT_EQ(sequences.ErrorOf(R"({"SampleData":{"ss":[[1,2,3]]}})"),
              "User provided a higher seuqence relative to the sequence maximum size. FieldName SampleData.ss[0] "
              ".User provided sequence index: 3 .Sequence max size: 2");
}

TEST(DynamicDataInjector, DerivedStructuresFillBaseMembersFirst) {
    const Injection injection(layout_types::Derived());
    const DynamicData sample = injection.FromJsonText(
        R"({"SampleData":{"id":1,"b1":2,"m":{"in":{"v":3},"after_in":4},"after_m":5,"opt":{"v":6},"after_opt":7}})");
    EXPECT_EQ(sample.Get<int32_t>("id"), 1);
    EXPECT_EQ(sample.Get<int16_t>("b1"), 2);
    EXPECT_EQ(sample.Loan("m").Loan("in").Get<int32_t>("v"), 3);
    EXPECT_EQ(sample.Loan("m").Get<int32_t>("after_in"), 4);
    EXPECT_EQ(sample.Get<int32_t>("after_m"), 5);
    EXPECT_EQ(sample.Loan("opt").Get<int32_t>("v"), 6);
    EXPECT_EQ(sample.Get<int32_t>("after_opt"), 7);
}

TEST(DynamicDataInjector, LongDoubleValuesAreRefusedAndLeftOutOnesKeepTheDefault) {
    const TypePtr choice = MakeUnion("Demo::WideChoice", Long(),
                                     {{"n", Long(), {1}}, {"wide", MakePrimitive(TypeKind::FLOAT128), {2}}});
    const Injection injection(MakeStruct(
        "Demo::Wide", nullptr, {{"ld", MakePrimitive(TypeKind::FLOAT128)}, {"u", choice}, {"after", Long()}}));
    const std::string refused = "' cannot be written: 128-bit floating-point (long double) values are not supported";
    for (const bool validate : {false, true}) {
        EXPECT_EQ(injection.ErrorOf(R"({"SampleData":{"ld":1.5,"after":2}})", validate),
                  "Value '1.5' provided for field 'SampleData.ld" + refused);
        EXPECT_EQ(injection.ErrorOf(R"({"SampleData":{"u":{"discriminator":2,"wide":0}}})", validate),
                  "Value '0' provided for field 'SampleData.u.wide" + refused);
    }
    const DynamicData sample = injection.FromJsonText(R"({"SampleData":{"u":{"discriminator":1,"n":3},"after":2}})");
    EXPECT_EQ(sample.Get<int32_t>("after"), 2);
    EXPECT_EQ(sample.Loan("u").Get<int32_t>("n"), 3);
    const Injection elements(MakeStruct("Demo::WideSeq", nullptr,
                                        {{"lds", MakeSequence(MakePrimitive(TypeKind::FLOAT128))}}));
    EXPECT_EQ(elements.ErrorOf(R"({"SampleData":{"lds":[1.5]}})"),
              "FLOAT_128_TYPE N/A InjectSimpleTypeCollectionElement");
}

TEST(DynamicDataInjector, NonAggregateRootWritesNothing) {
    const Injection injection(Long());
    EXPECT_EQ(injection.FromJsonText(R"({"SampleData":5})", false), injection.Empty());
}

// An index that is not a plain decimal number is refused with the key and the reason, and every index is held to
// its member's bound (and the gap an index-named object may leave) before anything is sized by it.
TEST(DynamicDataInjector, IndexesAreCheckedBeforeAnythingIsBuilt) {
    const Injection injection(MakeStruct("Demo::Indexed", nullptr,
                                         {{"seq3", MakeSequence(Long(), 3)},
                                          {"pts", MakeSequence(test_types::Point())},
                                          {"any", MakeSequence(Long())},
                                          {"arr", MakeArray(Long(), {3})},
                                          {"tail", Long()}}));
    const std::string higher = "User provided a higher seuqence relative to the sequence maximum size. FieldName ";
    const std::string notPlain = "is not a plain decimal number (digits only, without sign, blank or leading zero)";
    const std::string notPlainKey = "', which " + notPlain;
    struct Row {
        std::map<std::string, std::string> map; // the flat-map form, or empty for the JSON form
        std::string json;                       // the "SampleData" object
        std::string error;
    };
    const std::vector<Row> rows = {
        {{{"SampleData.seq3[0]", "1"}, {"SampleData.seq3[50000000]", "2"}, {"SampleData.tail", "1"}}, "",
         higher + "SampleData.seq3 .User provided sequence index: 50000001 .Sequence max size: 3"},
        {{{"SampleData.seq3[0]", "1"}, {"SampleData.seq3[99999999999]", "2"}}, "",
         higher + "SampleData.seq3 .User provided sequence index: 100000000000 .Sequence max size: 3"},
        {{{"SampleData.seq3[1000000000]", "1"}}, "",
         higher + "SampleData.seq3 .User provided sequence index: 1000000001 .Sequence max size: 3"},
        {{{"SampleData.arr[0]", "1"}, {"SampleData.arr[3]", "1"}}, "",
         higher + "SampleData.arr .User provided sequence index: 4 .Sequence max size: 3"},
        {{{"SampleData.any[0]", "1"}, {"SampleData.any[50000000]", "2"}}, "",
         "Index 50000000 given for field 'SampleData.any' leaves more than 65536 elements without a value"},
        {{{"SampleData.pts[99999999999].x", "1"}}, "",
         "Index 99999999999 given for field 'SampleData.pts' leaves more than 65536 elements without a value"},
        {{{"SampleData.seq3[-1]", "1"}}, "", "the key 'SampleData.seq3[-1]' has the index '-1" + notPlainKey},
        {{{"SampleData.seq3[ 1]", "1"}}, "", "the key 'SampleData.seq3[ 1]' has the index ' 1" + notPlainKey},
        {{{"SampleData.seq3[+1]", "1"}}, "", "the key 'SampleData.seq3[+1]' has the index '+1" + notPlainKey},
        {{{"SampleData.seq3[]", "1"}}, "", "the key 'SampleData.seq3[]' has an empty index"},
        {{{"SampleData.pts[-1].x", "5"}}, "", "the key 'SampleData.pts[-1].x' has the index '-1" + notPlainKey},
        {{}, R"({"seq3":{"-1":1}})", "Index '-1' given for field 'SampleData.seq3' " + notPlain},
        {{}, R"({"seq3":{" 1":1}})", "Index ' 1' given for field 'SampleData.seq3' " + notPlain},
        {{}, R"({"seq3":{"+1":1}})", "Index '+1' given for field 'SampleData.seq3' " + notPlain},
        {{}, R"({"seq3":{"":1}})", "Index '' given for field 'SampleData.seq3' " + notPlain},
        {{}, R"({"seq3":{"01":1}})", "Index '01' given for field 'SampleData.seq3' " + notPlain},
        {{}, R"({"pts":{"-1":{"x":5}}})", "Index '-1' given for field 'SampleData.pts' " + notPlain},
        {{}, R"({"pts":{"x":5}})", "Index 'x' given for field 'SampleData.pts' " + notPlain},
        {{}, R"({"seq3":{"1000000000":1}})",
         higher + "SampleData.seq3 .User provided sequence index: 1000000001 .Sequence max size: 3"},
        {{}, R"({"seq3":{"99999999999999999999":1}})",
         "Index '99999999999999999999' given for field 'SampleData.seq3' is larger than any array or sequence"},
        {{}, R"({"any":{"50000000":1}})",
         "Index 50000000 given for field 'SampleData.any' leaves more than 65536 elements without a value"},
    };
    DynamicData good = injection.Empty();
    DataRef seq3 = good.LoanForWrite("seq3");
    seq3.ResizeSequence(3);
    for (uint32_t i = 1; i <= 3; ++i) {
        seq3.Set(i, static_cast<int32_t>(i));
    }
    DataRef pts = good.LoanForWrite("pts");
    pts.ResizeSequence(2);
    pts.LoanForWrite(2u).Set("x", int32_t{5});
    good.Set("tail", int32_t{1});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.map.empty() ? row.json : row.map.rbegin()->first);
        for (const bool validate : {false, true}) {
            try {
                if (row.map.empty()) {
                    injection.FromJsonText(R"({"SampleData":)" + row.json + "}", validate);
                } else {
                    injection.FromMap(row.map, validate);
                }
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), row.error);
            }
        }
        // The same injector set-up fills the next, good input.
        EXPECT_EQ(injection.FromMap({{"SampleData.seq3[0]", "1"},
                                     {"SampleData.seq3[1]", "2"},
                                     {"SampleData.seq3[2]", "3"},
                                     {"SampleData.pts[1].x", "5"},
                                     {"SampleData.tail", "1"}}),
                  good);
    }
    // Positions with a gap leave the elements between them at the default.
    const DynamicData gap = injection.FromMap({{"SampleData.seq3[0]", "1"}, {"SampleData.seq3[2]", "3"}});
    const std::vector<int32_t> elements(gap.Loan("seq3").PrimitiveElements<int32_t>().begin(),
                                        gap.Loan("seq3").PrimitiveElements<int32_t>().end());
    EXPECT_EQ(elements, (std::vector<int32_t>{1, 0, 3}));
}

// A discriminator is a number of its own type: one outside that type's range is refused as for any integer member,
// never wrapped onto another label.
TEST(DynamicDataInjector, DiscriminatorsOutsideTheirTypeAreRefused) {
    const TypeKind kinds[] = {TypeKind::BOOLEAN, TypeKind::BYTE,   TypeKind::CHAR8, TypeKind::INT16, TypeKind::UINT16,
                              TypeKind::INT32,   TypeKind::UINT32, TypeKind::INT64, TypeKind::UINT64};
    const char* names[] = {"b", "o", "c", "i16", "u16", "i32", "u32", "i64", "u64"};
    std::vector<platform::StructMember> members;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        // A case for label 0 and the default case: every value that fits selects one of them.
        members.push_back({names[k], MakeUnion(std::string("Demo::U_") + names[k], MakePrimitive(kinds[k]),
                                               {{"zero", Long(), {0}}, {"other", Long(), {}, true}})});
    }
    // The wrapping that refusing prevents: 2147483648 for a long discriminator would select the label -2147483648.
    members.push_back({"wrap", MakeUnion("Demo::Wrap", Long(),
                                         {{"low", Long(), {INT32_MIN}}, {"one", Long(), {1}}})});
    const Injection injection(MakeStruct("Demo::Discriminated", nullptr, members));
    const auto outOfRange = [](const std::string& value, const std::string& member, const std::string& range) {
        return "Erroneous value '" + value + "' provided for field 'SampleData." + member +
               ".discriminator' Error = out of range (" + range + ")";
    };
    const std::pair<std::string, std::string> rows[] = {
        {R"({"b":{"discriminator":2}})", outOfRange("2", "b", "0 to 1")},
        {R"({"o":{"discriminator":256}})", outOfRange("256", "o", "0 to 255")},
        {R"({"o":{"discriminator":-1}})", outOfRange("-1", "o", "0 to 255")},
        {R"({"c":{"discriminator":256}})", outOfRange("256", "c", "0 to 255")},
        {R"({"i16":{"discriminator":32768}})", outOfRange("32768", "i16", "-32768 to 32767")},
        {R"({"i16":{"discriminator":-32769}})", outOfRange("-32769", "i16", "-32768 to 32767")},
        {R"({"u16":{"discriminator":65536}})", outOfRange("65536", "u16", "0 to 65535")},
        {R"({"u16":{"discriminator":-1}})", outOfRange("-1", "u16", "0 to 65535")},
        {R"({"i32":{"discriminator":2147483648}})", outOfRange("2147483648", "i32", "-2147483648 to 2147483647")},
        {R"({"i32":{"discriminator":-2147483649}})", outOfRange("-2147483649", "i32", "-2147483648 to 2147483647")},
        {R"({"u32":{"discriminator":4294967296}})", outOfRange("4294967296", "u32", "0 to 4294967295")},
        {R"({"u32":{"discriminator":-1}})", outOfRange("-1", "u32", "0 to 4294967295")},
        {R"({"i64":{"discriminator":"9223372036854775808"}})",
         outOfRange("9223372036854775808", "i64", "-9223372036854775808 to 9223372036854775807")},
        {R"({"u64":{"discriminator":-1}})", outOfRange("-1", "u64", "0 to 18446744073709551615")},
        {R"({"u64":{"discriminator":"18446744073709551616"}})",
         outOfRange("18446744073709551616", "u64", "0 to 18446744073709551615")},
        {R"({"wrap":{"discriminator":2147483648,"one":7}})",
         outOfRange("2147483648", "wrap", "-2147483648 to 2147483647")},
        {R"({"i32":{"discriminator":1.5}})",
         "Erroneous value '1.5' provided for field 'SampleData.i32.discriminator' Error = not a whole number"},
    };
    const std::string largest = R"({"SampleData":{"b":{"discriminator":1},"o":{"discriminator":255},
        "c":{"discriminator":255},"i16":{"discriminator":32767},"u16":{"discriminator":65535},
        "i32":{"discriminator":-2147483648},"u32":{"discriminator":4294967295},
        "i64":{"discriminator":-9223372036854775808},"u64":{"discriminator":18446744073709551615},
        "wrap":{"discriminator":1,"one":7}}})";
    for (const auto& [input, error] : rows) {
        SCOPED_TRACE(input);
        EXPECT_EQ(injection.ErrorOf(R"({"SampleData":)" + input + "}"), error);
        // The same set-up takes every type's extreme values.
        const DynamicData sample = injection.FromJsonText(largest);
        EXPECT_EQ(sample.Loan("u16").Discriminator(), 65535);
        EXPECT_EQ(sample.Loan("i32").Discriminator(), INT32_MIN);
        EXPECT_EQ(sample.Loan("u32").Discriminator(), int64_t{UINT32_MAX});
        EXPECT_EQ(sample.Loan("u64").Discriminator(), static_cast<int64_t>(UINT64_MAX));
        EXPECT_EQ(sample.Loan("wrap").Get<int32_t>("one"), 7);
    }
}
