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

// The output-shape catalogue's type:
//   enum Color {RED, GREEN, BLUE}; struct Point {long x; long y;};
//   union U switch(long) {case 1: long p; case 2: case 3: double q;};
//   struct S {long a; boolean f; Point pt; long arr[3]; sequence<Point> path; U u; Color col; @optional long opt;
//             string name; char c[4]; octet b[3]; long z;};
TypePtr DemoU() {
    return MakeUnion("Demo::U", Long(), {{"p", Long(), {1}}, {"q", MakePrimitive(TypeKind::FLOAT64), {2, 3}}});
}
TypePtr DemoS() {
    return MakeStruct("Demo::S", nullptr,
                      {{"a", Long()},
                       {"f", MakePrimitive(TypeKind::BOOLEAN)},
                       {"pt", test_types::Point()},
                       {"arr", MakeArray(Long(), {3})},
                       {"path", MakeSequence(test_types::Point())},
                       {"u", DemoU()},
                       {"col", test_types::Color()},
                       {.name = "opt", .type = Long(), .isOptional = true},
                       {"name", MakeString()},
                       {"c", MakeArray(MakePrimitive(TypeKind::CHAR8), {4})},
                       {"b", MakeArray(MakePrimitive(TypeKind::BYTE), {3})},
                       {"z", Long()}});
}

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
