#include "platform/types/DynamicType.h"

#include "support/platform/SampleTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace platform;
using ::testing::HasSubstr;

namespace {

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no exception";
}

TypePtr Prim(TypeKind kind) { return MakePrimitive(kind); }

} // namespace

TEST(DynamicType, PrimitivesCarryTheirKindNameAndStorageSize) {
    struct Case {
        TypeKind kind;
        const char* name;
        uint32_t size;
    };
    const Case cases[] = {
        {TypeKind::BOOLEAN, "boolean", 1},       {TypeKind::BYTE, "octet", 1},
        {TypeKind::INT16, "short", 2},           {TypeKind::UINT16, "unsigned short", 2},
        {TypeKind::INT32, "long", 4},            {TypeKind::UINT32, "unsigned long", 4},
        {TypeKind::INT64, "long long", 8},       {TypeKind::UINT64, "unsigned long long", 8},
        {TypeKind::FLOAT32, "float", 4},         {TypeKind::FLOAT64, "double", 8},
        {TypeKind::FLOAT128, "long double", 16}, {TypeKind::CHAR8, "char", 1},
        {TypeKind::CHAR16, "wchar", 2},
    };
    for (const auto& c : cases) {
        const TypePtr type = MakePrimitive(c.kind);
        EXPECT_EQ(type->Kind(), c.kind) << c.name;
        EXPECT_EQ(type->ResolvedKind(), c.kind) << c.name;
        EXPECT_EQ(type->Name(), c.name);
        EXPECT_EQ(StorageSize(c.kind), c.size) << c.name;
    }
    EXPECT_EQ(StorageSize(TypeKind::ENUMERATION), 4u);
    EXPECT_EQ(StorageSize(TypeKind::STRING), 0u);
}

TEST(DynamicType, KindCodesAreThoseTheEngineStores) {
    EXPECT_EQ(static_cast<uint32_t>(TypeKind::ENUMERATION), 0x8001u);
    EXPECT_EQ(static_cast<uint32_t>(TypeKind::STRUCTURE), 0x8109u);
    EXPECT_EQ(static_cast<uint32_t>(TypeKind::UNION), 0x8108u);
    EXPECT_EQ(UNBOUNDED, 2147483647u);
}

TEST(DynamicType, StringsAndSequencesKeepTheirBound) {
    EXPECT_EQ(MakeString(10)->Name(), "string<10>");
    EXPECT_EQ(MakeString(10)->Bound(), 10u);
    EXPECT_TRUE(MakeString()->IsUnbounded());
    EXPECT_EQ(MakeString()->Name(), "string");
    EXPECT_EQ(MakeWString(4)->Name(), "wstring<4>");
    EXPECT_EQ(MakeWString(4)->Kind(), TypeKind::WSTRING);

    const TypePtr sequence = MakeSequence(test_types::Point(), 5);
    EXPECT_EQ(sequence->Name(), "sequence<rich::Point, 5>");
    EXPECT_EQ(sequence->Bound(), 5u);
    EXPECT_EQ(sequence->ElementType()->Name(), "rich::Point");
    EXPECT_EQ(sequence->ElementStorageSize(), 0u);
    EXPECT_EQ(MakeSequence(Prim(TypeKind::INT16))->Name(), "sequence<short>");
    EXPECT_EQ(MakeSequence(Prim(TypeKind::INT16))->ElementStorageSize(), 2u);
}

TEST(DynamicType, AliasesResolveThroughTheirChainAndKeepTheirNames) {
    const TypePtr meters = MakeAlias("units::Meters", Prim(TypeKind::FLOAT64));
    const TypePtr distance = MakeAlias("units::Distance", meters);
    EXPECT_EQ(distance->Kind(), TypeKind::ALIAS);
    EXPECT_EQ(distance->Name(), "units::Distance");
    EXPECT_EQ(distance->RelatedType(), meters);
    EXPECT_EQ(distance->ResolvedKind(), TypeKind::FLOAT64);
    EXPECT_EQ(&distance->Resolved(), &meters->Resolved());
    EXPECT_TRUE(SameType(*distance, *Prim(TypeKind::FLOAT64)));

    const TypePtr octets = MakeAlias("Octets", MakeSequence(Prim(TypeKind::BYTE)));
    EXPECT_EQ(octets->ElementStorageSize(), 1u);

    // A chain as long as allowed resolves in one step; anything in between (a sequence) starts a new chain.
    TypePtr chain = Prim(TypeKind::INT16);
    for (uint32_t k = 0; k < DynamicType::MAX_ALIAS_CHAIN; ++k) {
        chain = MakeAlias("chain::t" + std::to_string(k), chain);
    }
    EXPECT_EQ(chain->ResolvedKind(), TypeKind::INT16);
    const TypePtr restarted = MakeAlias("chain::again", MakeSequence(chain));
    EXPECT_EQ(restarted->ResolvedKind(), TypeKind::SEQUENCE);
}

TEST(DynamicType, ArraysHaveDimensionsInOrderAndTheirProduct) {
    const TypePtr array = MakeArray(Prim(TypeKind::INT32), {2, 3, 4});
    EXPECT_EQ(array->Name(), "long[2][3][4]");
    EXPECT_EQ(array->Dimensions(), (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_EQ(array->TotalElementCount(), 24u);
    EXPECT_EQ(array->ElementStorageSize(), 4u);
}

TEST(DynamicType, EnumerationsKeepDeclarationOrder) {
    const TypePtr color = MakeEnum("rich::Level", {{"LOW", 10}, {"HIGH", 2}, {"ALSO_LOW", 10}});
    ASSERT_EQ(color->Enumerators().size(), 3u);
    EXPECT_EQ(color->Enumerators().front().name, "LOW");
    EXPECT_EQ(color->EnumeratorByOrdinal(10)->name, "LOW");
    EXPECT_EQ(color->EnumeratorByOrdinal(2)->name, "HIGH");
    EXPECT_EQ(color->EnumeratorByOrdinal(7), nullptr);
    EXPECT_EQ(color->BitBound(), 32u);
}

TEST(DynamicType, MemberIdsAreSequentialOrGivenAndDerivedMembersContinueAfterTheBase) {
    const TypePtr base = MakeStruct("Base", nullptr, {{"a", Prim(TypeKind::INT32)}, {"b", Prim(TypeKind::INT32), 10}});
    const TypePtr derived = MakeStruct("Derived", base, {{"c", Prim(TypeKind::INT32)}, {"d", Prim(TypeKind::INT32), 3}, {"e", Prim(TypeKind::INT32)}});
    EXPECT_EQ(base->MemberAt(1).id, 0u);
    EXPECT_EQ(base->MemberAt(2).id, 10u);
    ASSERT_EQ(derived->MemberCount(), 5u);
    const char* names[] = {"a", "b", "c", "d", "e"};
    const uint32_t ids[] = {0, 10, 11, 3, 4};
    for (uint32_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(derived->MemberAt(i).name, names[i - 1]);
        EXPECT_EQ(derived->MemberAt(i).id, ids[i - 1]);
        EXPECT_EQ(derived->IndexOf(names[i - 1]), i);
        EXPECT_EQ(derived->IndexOfId(ids[i - 1]), i);
    }
    EXPECT_EQ(derived->OwnMembers().size(), 3u);
    EXPECT_EQ(derived->OwnMembers().front().name, "c");
    EXPECT_EQ(derived->BaseType(), base);
    EXPECT_EQ(derived->IndexOf("zz"), std::nullopt);
    EXPECT_EQ(derived->IndexOfId(99), std::nullopt);
    EXPECT_EQ(derived->GetExtensibility(), Extensibility::APPENDABLE);
    EXPECT_EQ(MakeStruct("F", nullptr, {}, Extensibility::MUTABLE)->GetExtensibility(), Extensibility::MUTABLE);
}

TEST(DynamicType, KeyAndOptionalFlagsAreKept) {
    const TypePtr all = test_types::AllTypes();
    EXPECT_TRUE(all->MemberAt(1).isKey);
    EXPECT_TRUE(all->HasKey());
    EXPECT_FALSE(test_types::Point()->HasKey());
    const uint32_t optional = *all->IndexOf("opt_pt");
    EXPECT_TRUE(all->MemberAt(optional).isOptional);
    EXPECT_FALSE(all->MemberAt(optional).isKey);
}

TEST(DynamicType, StructureLayoutPacksPrimitivesAlignedAndCountsChildren) {
    const TypePtr type = MakeStruct("L", nullptr,
                                    {{"a", Prim(TypeKind::BYTE)},
                                     {"b", Prim(TypeKind::INT64)},
                                     {"s", MakeString()},
                                     {"c", Prim(TypeKind::INT16)},
                                     {.name = "o", .type = Prim(TypeKind::INT32), .isOptional = true},
                                     {"p", test_types::Point()}});
    EXPECT_EQ(type->SlotAt(1).offset, 0u);
    EXPECT_EQ(type->SlotAt(2).offset, 8u);
    EXPECT_FALSE(type->SlotAt(3).inBlock);
    EXPECT_EQ(type->SlotAt(3).offset, 0u);
    EXPECT_EQ(type->SlotAt(4).offset, 16u);
    EXPECT_EQ(type->SlotAt(5).offset, 20u);
    EXPECT_EQ(type->SlotAt(5).presenceOffset, 24u);
    EXPECT_EQ(type->SlotAt(6).offset, 1u);
    EXPECT_EQ(type->SlotAt(6).kind, TypeKind::STRUCTURE);
    EXPECT_EQ(type->BlockSize(), 25u);
    EXPECT_EQ(type->ChildCount(), 2u);
}

TEST(DynamicType, UnionCasesAreFoundByLabelNegativeLabelOrDefault) {
    const TypePtr shape = test_types::Shape();
    EXPECT_EQ(shape->MemberCount(), 4u);
    EXPECT_EQ(shape->CasePositionFor(1), 0u);
    EXPECT_EQ(shape->CasePositionFor(2), 1u);
    EXPECT_EQ(shape->CasePositionFor(3), 1u);
    EXPECT_EQ(shape->CasePositionFor(-4), 2u);
    EXPECT_EQ(shape->CasePositionFor(99), 3u); // default case
    EXPECT_EQ(shape->CasePositionOf("q"), 1u);
    EXPECT_EQ(shape->CasePositionOfId(3), 3u);
    EXPECT_EQ(shape->UnionMembers()[1].labels, (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(shape->UnionMembers()[3].isDefault);
    EXPECT_EQ(shape->DiscriminatorFor(1), 2);
    EXPECT_EQ(shape->DiscriminatorFor(2), -4);
    EXPECT_EQ(shape->DiscriminatorFor(3), 0); // smallest value no label claims

    const TypePtr noDefault = MakeUnion("U", Prim(TypeKind::INT16), {{"a", Prim(TypeKind::INT32), {0}}});
    EXPECT_EQ(noDefault->CasePositionFor(5), std::nullopt);
}

TEST(DynamicType, UnsignedAndSmallDiscriminatorsMatchNegativeLabelsByTheirBits) {
    const TypePtr wide = MakeUnion("U", Prim(TypeKind::UINT32), {{"a", Prim(TypeKind::INT32), {-1}}});
    EXPECT_EQ(wide->CasePositionFor(0xFFFFFFFFLL), 0u);
    EXPECT_EQ(wide->CasePositionFor(-1), 0u);
    const TypePtr octet = MakeUnion("V", Prim(TypeKind::BYTE), {{"a", Prim(TypeKind::INT32), {-1}}});
    EXPECT_EQ(octet->CasePositionFor(255), 0u);
    const TypePtr flag = MakeUnion("W", Prim(TypeKind::BOOLEAN),
                                   {{"yes", Prim(TypeKind::INT32), {1}}, {"no", Prim(TypeKind::INT32), {0}}});
    EXPECT_EQ(flag->CasePositionFor(1), 0u);
    EXPECT_EQ(flag->CasePositionFor(0), 1u);
}

TEST(DynamicType, EnumerationDiscriminatorLabelsAreOrdinals) {
    const TypePtr union_ = MakeUnion("E", test_types::Color(),
                                     {{"red", Prim(TypeKind::INT32), {0}}, {"other", Prim(TypeKind::INT32), {}, true}});
    EXPECT_EQ(union_->CasePositionFor(2), 1u);
    EXPECT_EQ(union_->DiscriminatorFor(1), 1); // GREEN, the first enumerator no label claims
}

TEST(DynamicType, SameTypeComparesStructureAfterAliasResolution) {
    EXPECT_TRUE(SameType(*test_types::AllTypes(), *test_types::AllTypes()));
    EXPECT_TRUE(SameType(*MakeAlias("P", test_types::Point()), *test_types::Point()));
    EXPECT_FALSE(SameType(*MakeString(4), *MakeString(5)));
    EXPECT_FALSE(SameType(*MakeSequence(Prim(TypeKind::INT32)), *MakeSequence(Prim(TypeKind::UINT32))));
    EXPECT_FALSE(SameType(*test_types::Point(), *MakeStruct("rich::Point", nullptr, {{"x", Prim(TypeKind::INT32)}})));
}

TEST(DynamicType, SharedTypesReturnTheirOwnPointer) {
    const TypePtr point = test_types::Point();
    EXPECT_EQ(point->Pointer(), point);
}

TEST(DynamicType, BuildersRefuseInvalidTypesNamingTheTypeAndTheFault) {
    const TypePtr l = Prim(TypeKind::INT32);
    struct Case {
        const char* what;
        std::function<void()> build;
        const char* message;
    };
    const Case cases[] = {
        {"primitive of an aggregate kind", [] { MakePrimitive(TypeKind::STRUCTURE); },
         "Cannot make a primitive type of kind STRUCTURE"},
        {"duplicate member name", [&] { MakeStruct("m::S", nullptr, {{"a", l}, {"a", l}}); },
         "Invalid type 'm::S': duplicate member name 'a'"},
        {"member name repeating a base member",
         [&] { MakeStruct("m::D", MakeStruct("m::B", nullptr, {{"a", l}}), {{"a", l}}); },
         "Invalid type 'm::D': duplicate member name 'a'"},
        {"duplicate member id", [&] { MakeStruct("m::S", nullptr, {{"a", l, 4}, {"b", l, 4}}); },
         "Invalid type 'm::S': duplicate member id 4"},
        {"automatic id colliding with a given one", [&] { MakeStruct("m::S", nullptr, {{"a", l, 1}, {"b", l, 0}, {"c", l}}); },
         "Invalid type 'm::S': duplicate member id 1"},
        {"member id above 28 bits", [&] { MakeStruct("m::S", nullptr, {{"a", l, 0x10000000}}); },
         "Invalid type 'm::S': member 'a' has id 268435456, above the largest member id 268435455"},
        {"member without type", [] { MakeStruct("m::S", nullptr, {{"a", nullptr}}); },
         "Invalid type 'm::S': member 'a' has no type"},
        {"empty member name", [&] { MakeStruct("m::S", nullptr, {{"", l}}); },
         "Invalid type 'm::S': a member has an empty name"},
        {"optional key", [&] { MakeStruct("m::S", nullptr, {{"k", l, AUTO_MEMBER_ID, true, true}}); },
         "Invalid type 'm::S': key member 'k' cannot be optional"},
        {"base that is no structure", [&] { MakeStruct("m::S", l, {}); },
         "Invalid type 'm::S': the base type 'long' is not a structure"},
        {"empty enumeration", [] { MakeEnum("m::E", {}); },
         "Invalid type 'm::E': an enumeration needs at least one enumerator"},
        {"duplicate enumerator", [] { MakeEnum("m::E", {{"A", 0}, {"A", 1}}); },
         "Invalid type 'm::E': duplicate enumerator 'A'"},
        {"enumeration bit bound", [] { MakeEnum("m::E", {{"A", 0}}, 33); },
         "Invalid type 'm::E': the bit bound 33 is outside 1 to 32"},
        {"array without dimensions", [&] { MakeArray(l, {}); },
         "Invalid type 'long': an array needs at least one dimension"},
        {"array dimension 0", [&] { MakeArray(l, {3, 0}); }, "Invalid type 'long[3][0]': an array dimension is 0"},
        {"array too large", [&] { MakeArray(l, {65536, 65536}); },
         "Invalid type 'long[65536][65536]': the array has more than 2147483647 elements"},
        {"sequence without element", [] { MakeSequence(nullptr); }, "Invalid type 'sequence': the element has no type"},
        {"alias without type", [] { MakeAlias("m::A", nullptr); }, "Invalid type 'm::A': the alias has no type"},
        {"typedef chain one too long",
         [&] {
             TypePtr chain = l;
             for (uint32_t k = 0; k <= DynamicType::MAX_ALIAS_CHAIN; ++k) {
                 chain = MakeAlias("m::t" + std::to_string(k), chain);
             }
         },
         "Invalid type 'm::t100': its typedef chain is longer than 100 typedefs"},
        {"structures nested one level too deep",
         [&] {
             TypePtr nested = l;
             for (uint32_t k = 0; k < DynamicType::MAX_NESTING; ++k) {
                 nested = MakeStruct("m::S" + std::to_string(k), nullptr, {{"m", nested}});
             }
         },
         "Invalid type 'm::S255': it nests deeper than 256 levels"},
        {"union on a float", [&] { MakeUnion("m::U", Prim(TypeKind::FLOAT32), {{"a", l, {1}}}); },
         "Invalid type 'm::U': the discriminator type 'float' of kind FLOAT32 cannot discriminate a union"},
        {"union without cases", [&] { MakeUnion("m::U", l, {}); }, "Invalid type 'm::U': a union needs at least one case"},
        {"duplicate label", [&] { MakeUnion("m::U", l, {{"a", l, {1, 2}}, {"b", l, {2}}}); },
         "Invalid type 'm::U': duplicate case label 2"},
        {"duplicate negative label", [&] { MakeUnion("m::U", l, {{"a", l, {-1}}, {"b", l, {-1}}}); },
         "Invalid type 'm::U': duplicate case label -1"},
        {"two default cases", [&] { MakeUnion("m::U", l, {{"a", l, {}, true}, {"b", l, {}, true}}); },
         "Invalid type 'm::U': cases 'a' and 'b' are both the default case"},
        {"case without label", [&] { MakeUnion("m::U", l, {{"a", l, {}}}); },
         "Invalid type 'm::U': case 'a' has no label"},
        {"duplicate case name", [&] { MakeUnion("m::U", l, {{"a", l, {1}}, {"a", l, {2}}}); },
         "Invalid type 'm::U': duplicate case name 'a'"},
        {"label outside an octet", [&] { MakeUnion("m::U", Prim(TypeKind::BYTE), {{"a", l, {256}}}); },
         "Invalid type 'm::U': label 256 of case 'a' does not fit the discriminator type 'octet'"},
        {"label that is no enumerator", [&] { MakeUnion("m::U", test_types::Color(), {{"a", l, {7}}}); },
         "Invalid type 'm::U': label 7 of case 'a' is no enumerator of 'rich::Color'"},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageOf(c.build), c.message) << c.what;
}

TEST(DynamicType, AccessorsOfAnotherKindNameTheType) {
    EXPECT_EQ(MessageOf([] { MakeString(3)->Dimensions(); }),
              "Dimensions is not available for type 'string<3>' of kind STRING");
    EXPECT_EQ(MessageOf([] { test_types::Point()->MemberAt(3); }),
              "Member index 3 is out of range for 'rich::Point', which has 2 members");
    EXPECT_EQ(MessageOf([] { test_types::Point()->MemberAt(0); }),
              "Member index 0 is out of range for 'rich::Point', which has 2 members");
}

TEST(DynamicType, MapsAndBitsetsAreRefusedWithAClearMessage) {
    EXPECT_EQ(MessageOf([] { ThrowUnsupportedConstruct("map", "rich::Catalog.entries"); }),
              "'rich::Catalog.entries' uses a map, which is not supported: maps, bitsets and bitmasks cannot be "
              "represented as dynamic types");
}

TEST(DynamicType, KindNamesAndPrimitiveTest) {
    EXPECT_EQ(TypeKindName(TypeKind::INT32), "INT32");
    EXPECT_EQ(TypeKindName(TypeKind::WSTRING), "WSTRING");
    EXPECT_EQ(TypeKindName(static_cast<TypeKind>(0x8107)), "UNKNOWN");
    EXPECT_TRUE(IsPrimitive(TypeKind::CHAR16));
    EXPECT_FALSE(IsPrimitive(TypeKind::ENUMERATION));
    EXPECT_EQ(ExtensibilityName(Extensibility::MUTABLE), "mutable");
}

TEST(DynamicType, DefaultCaseWithEveryValueClaimedHasNoDiscriminator) {
    const TypePtr type = MakeUnion("B", Prim(TypeKind::BOOLEAN),
                                   {{"t", Prim(TypeKind::INT32), {1}},
                                    {"f", Prim(TypeKind::INT32), {0}},
                                    {"never", Prim(TypeKind::INT32), {}, true}});
    EXPECT_EQ(type->DiscriminatorFor(2), std::nullopt);
    EXPECT_EQ(type->DiscriminatorFor(7), std::nullopt);
}

// An enumerator must fit its enumeration's bit bound as a signed or an unsigned number of that many bits, as a case
// label fits its discriminator; two values whose bits coincide on the wire are refused too.
TEST(DynamicType, EnumeratorsMustFitTheirBitBound) {
    const struct {
        uint32_t bitBound;
        std::vector<EnumMember> enumerators;
        std::string message; // empty: accepted
    } cases[] = {
        {8, {{"LOW", 0}, {"HIGH", 300}},
         "Invalid type 'm::E': enumerator 'HIGH' has the value 300, which does not fit its bit bound 8 (-128 to 255)"},
        {8, {{"LOW", -129}},
         "Invalid type 'm::E': enumerator 'LOW' has the value -129, which does not fit its bit bound 8 (-128 to 255)"},
        {8, {{"LOW", -128}, {"HIGH", 255}}, ""},
        {8, {{"MINUS_ONE", -1}, {"ALL_ONES", 255}},
         "Invalid type 'm::E': enumerators 'MINUS_ONE' (-1) and 'ALL_ONES' (255) take the same 8-bit value on the "
         "wire"},
        {1, {{"OFF", 0}, {"ON", 1}}, ""},
        {1, {{"OFF", 0}, {"TWO", 2}},
         "Invalid type 'm::E': enumerator 'TWO' has the value 2, which does not fit its bit bound 1 (-1 to 1)"},
        {3, {{"A", -4}, {"B", 7}}, ""},
        {16, {{"A", 65536}},
         "Invalid type 'm::E': enumerator 'A' has the value 65536, which does not fit its bit bound 16 (-32768 to "
         "65535)"},
        {16, {{"A", -32768}, {"B", 65535}}, ""},
        {24, {{"A", 16777216}},
         "Invalid type 'm::E': enumerator 'A' has the value 16777216, which does not fit its bit bound 24 (-8388608 "
         "to 16777215)"},
        {32, {{"A", INT32_MIN}, {"B", INT32_MAX}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitBound);
        if (c.message.empty()) {
            EXPECT_EQ(MakeEnum("m::E", c.enumerators, c.bitBound)->BitBound(), c.bitBound);
        } else {
            EXPECT_EQ(MessageOf([&] { MakeEnum("m::E", c.enumerators, c.bitBound); }), c.message);
        }
        // The next enumeration builds as ever.
        EXPECT_EQ(MakeEnum("m::Good", {{"A", 0}, {"B", 127}}, 8)->Enumerators().size(), 2u);
    }
}
