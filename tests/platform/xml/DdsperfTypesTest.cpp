// The data types of Cyclone DDS ddsperf written as DDS-XML load to the types the codec decodes them with.
#include "platform/xml/QosProvider.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace platform;

namespace {

TypePtr ULong() { return MakePrimitive(TypeKind::UINT32); }
TypePtr Octet() { return MakePrimitive(TypeKind::BYTE); }

StructMember Key(std::string name) { return {.name = std::move(name), .type = ULong(), .isKey = true}; }

TypePtr Final(std::string name, std::vector<StructMember> members) {
    return MakeStruct(std::move(name), nullptr, std::move(members), Extensibility::FINAL);
}

// StructN: `count` members of `element` named prefix0.., then junk, seq and the key.
TypePtr Aggregate(std::string name, TypePtr element, const std::string& prefix, int count) {
    std::vector<StructMember> members;
    const char* digits = "0123456789abcdef";
    // count may be at most 16, as there are 16 digits to name members with. With prefix struct16
    // and count 16 the names run from struct160 to struct16f; Struct32k passes 8 and ends at
    // struct4k7.
    for (int i = 0; i < count; ++i) members.push_back({prefix + digits[i], element});
    members.push_back({"junk", MakePrimitive(TypeKind::INT64)});
    members.push_back({"seq", ULong()});
    members.push_back(Key("keyval"));
    return Final(std::move(name), std::move(members));
}

TypePtr Struct16() { return Aggregate("Struct16", Octet(), "struct", 16); }
// Struct16() runs once here and its one result serves as the type of all 16 members. Each level
// adds its own junk, seq and keyval around the level below.
TypePtr Struct256() { return Aggregate("Struct256", Struct16(), "struct16", 16); }
TypePtr Struct4k() { return Aggregate("Struct4k", Struct256(), "struct256", 16); }

// A row pairs the name to look up in the loaded XML with a function that builds the same type in
// code. Nothing is built until the test calls expected.
struct DdsperfType {
    const char* name;
    std::function<TypePtr()> expected;
    bool keyed;
};

// The array lengths fill the types up to the size in their names after the 4-byte integers:
// Unkeyed16 is 4 + 12, Unkeyed1024 is 4 + 1020, Keyed32 is 4 + 4 + 24 and Keyed256 is 4 + 4 + 248.
// A new row becomes a test case by itself, but the type count in the nesting test below must then
// grow too.
const DdsperfType DDSPERF_TYPES[] = {
    {"OneULong", [] { return Final("OneULong", {{"seq", ULong()}}); }, false},
    {"Unkeyed16", [] { return Final("Unkeyed16", {{"seq", ULong()}, {"baggage", MakeArray(Octet(), {12})}}); }, false},
    {"Unkeyed1024", [] { return Final("Unkeyed1024", {{"seq", ULong()}, {"baggage", MakeArray(Octet(), {1020})}}); }, false},
    {"Keyed32", [] { return Final("Keyed32", {{"seq", ULong()}, Key("keyval"), {"baggage", MakeArray(Octet(), {24})}}); }, true},
    {"Keyed256", [] { return Final("Keyed256", {{"seq", ULong()}, Key("keyval"), {"baggage", MakeArray(Octet(), {248})}}); }, true},
    {"KeyedSeq", [] { return Final("KeyedSeq", {{"seq", ULong()}, Key("keyval"), {"baggage", MakeSequence(Octet())}}); }, true},
    {"Struct16", Struct16, true},
    {"Struct256", Struct256, true},
    {"Struct4k", Struct4k, true},
    {"Struct32k", [] { return Aggregate("Struct32k", Struct4k(), "struct4k", 8); }, true},
    {"CPUStats",
     [] {
         // The thread type has no row of its own; it is compared as the element of the cpu
         // sequence.
         const TypePtr thread = Final("CPUStatThread", {{"name", MakeString()},
                                                        {"u_pct", MakePrimitive(TypeKind::INT32)},
                                                        {"s_pct", MakePrimitive(TypeKind::INT32)}});
         return Final("CPUStats", {{.name = "hostname", .type = MakeString(), .isKey = true},
                                   Key("pid"),
                                   {"maxrss", MakePrimitive(TypeKind::FLOAT64)},
                                   {"vcsw", ULong()},
                                   {"ivcsw", ULong()},
                                   {"some_above", MakePrimitive(TypeKind::BOOLEAN)},
                                   {"cpu", MakeSequence(thread)}});
     },
     true},
};

class DdsperfTypesTest : public testing::TestWithParam<DdsperfType> {};

TEST_P(DdsperfTypesTest, LoadsToTheTypeOfTheIdl) {
    QosProvider provider;
    provider.SetProviderParams({{}, {std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/ddsperf/ddsperf_types.xml"}});
    // An unknown name makes Type throw, so the lines below run only with a type that was found.
    const TypePtr loaded = provider.Type(GetParam().name);
    EXPECT_TRUE(SameType(*loaded, *GetParam().expected()));
    EXPECT_EQ(loaded->GetExtensibility(), Extensibility::FINAL);
    EXPECT_EQ(loaded->HasKey(), GetParam().keyed);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ddsperf, DdsperfTypesTest, testing::ValuesIn(DDSPERF_TYPES),
                         [](const testing::TestParamInfo<DdsperfType>& info) { return info.param.name; });

TEST(DdsperfTypesNesting, CpuStatThreadIsMarkedNestedNotTopLevel) {
    QosProvider provider;
    provider.SetProviderParams({{}, {std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/ddsperf/ddsperf_types.xml"}});
    // The 11 rows of DDSPERF_TYPES plus CPUStatThread: nested types are counted too.
    EXPECT_EQ(provider.TypeNames().size(), 12u);
    EXPECT_TRUE(provider.IsNestedType("CPUStatThread"));
    EXPECT_FALSE(provider.IsNestedType("CPUStats"));
    // MemberAt counts from 1, so after seq and keyval the third member is baggage.
    EXPECT_EQ(provider.Type("KeyedSeq")->MemberAt(3).type->Bound(), UNBOUNDED);
}

} // namespace
