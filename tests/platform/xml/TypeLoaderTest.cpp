/*
 * Loads rich_types.xml with the files it includes, then compares the types with ones built in code
 * or inspects them piece by piece. The fixture loads the file anew for each test. Two ways of
 * counting meet here: MemberAt takes positions from 1, while UnionMembers, Enumerators and labels
 * are indexed from 0.
 */
#include "platform/xml/QosProvider.h"
#include "support/platform/SampleTypes.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

const std::string DATA = std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/";

class RichTypesTest : public testing::Test {
protected:
    void SetUp() override { provider.SetProviderParams({{}, {DATA + "app/rich_types.xml"}}); }
    // The result of IndexOf is dereferenced unchecked, so member must exist in type. The local
    // owner is gone on return, so use the reference only while provider keeps its present content,
    // not across another load.
    const DynamicType& Member(std::string_view type, std::string_view member) {
        const TypePtr owner = provider.Type(type);
        return *owner->MemberAt(*owner->IndexOf(member)).type;
    }
    QosProvider provider;
};

TEST_F(RichTypesTest, DerivedStructWithEveryKindMatchesTheTypeBuiltInCode) {
    EXPECT_TRUE(SameType(*provider.Type("rich::AllTypes"), *test_types::AllTypes()));
    EXPECT_EQ(provider.Type("rich::AllTypes")->BaseType()->Name(), "rich::Base");
    EXPECT_TRUE(provider.Type("rich::Base")->MemberAt(1).isKey);
}

TEST_F(RichTypesTest, UnionWithNegativeLabelAndDefaultCaseMatchesTheTypeBuiltInCode) {
    const TypePtr shape = provider.Type("rich::Shape");
    EXPECT_TRUE(SameType(*shape, *test_types::Shape()));
    // CasePositionFor gives an index into UnionMembers. The value -4 finds the member named label;
    // 99 matches no label and falls to the default member, named where.
    EXPECT_EQ(shape->UnionMembers()[shape->CasePositionFor(-4).value()].name, "label");
    EXPECT_EQ(shape->UnionMembers()[shape->CasePositionFor(99).value()].name, "where");
}

TEST_F(RichTypesTest, EnumeratorLabelsWrittenPlainScopedAndInParentheses) {
    const TypePtr paint = provider.Type("rich::Paint");
    ASSERT_EQ(paint->UnionMembers().size(), 2u);
    // One case may carry several labels. However they are spelled, they are stored as the
    // enumerators' numbers, here 0 and 1 together and 2 alone.
    EXPECT_EQ(paint->UnionMembers()[0].labels, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(paint->UnionMembers()[1].labels, (std::vector<int32_t>{2}));
    EXPECT_EQ(paint->DiscriminatorType()->Name(), "rich::Color");
    EXPECT_EQ(paint->GetExtensibility(), Extensibility::FINAL);
}

TEST_F(RichTypesTest, NegativeAndCharacterLabels) {
    const TypePtr signedUnion = provider.Type("rich::Signed");
    EXPECT_EQ(signedUnion->UnionMembers()[0].labels, (std::vector<int32_t>{-1, -32768}));
    EXPECT_TRUE(signedUnion->UnionMembers()[1].isDefault);
    EXPECT_EQ(signedUnion->GetExtensibility(), Extensibility::MUTABLE);
    // Character labels are stored as their codes, 97 and 98 in ASCII.
    EXPECT_EQ(provider.Type("rich::Letter")->UnionMembers()[0].labels, (std::vector<int32_t>{'a', 'b'}));
}

TEST_F(RichTypesTest, TypedefChainsKeepEveryAliasAndResolveToTheBoundedString) {
    const DynamicType& name = Member("rich::Tagged", "name");
    EXPECT_EQ(name.Kind(), TypeKind::ALIAS);
    EXPECT_EQ(name.Name(), "rich::Label");
    // RelatedType goes one step down the chain, from Label to Name, while ResolvedKind and
    // Resolved go to its end, the string of at most 32.
    EXPECT_EQ(name.RelatedType()->Name(), "rich::Name");
    EXPECT_EQ(name.ResolvedKind(), TypeKind::STRING);
    EXPECT_EQ(name.Resolved().Bound(), 32u);
}

TEST_F(RichTypesTest, ConstantsAsBoundsAndArrayDimensionsInNestedModules) {
    EXPECT_EQ(Member("rich::AllTypes", "arr").Dimensions(), (std::vector<uint32_t>{2, 3}));
    const DynamicType& row = Member("rich::Tagged", "row").Resolved();
    EXPECT_EQ(row.Dimensions(), (std::vector<uint32_t>{3}));
    // Resolving stops at the array: its elements are still the alias rich::Label and not the
    // string behind it.
    EXPECT_EQ(row.ElementType()->Name(), "rich::Label");
    // sequenceMaxLength and arrayDimensions together: an array of bounded sequences.
    const DynamicType& history = Member("rich::Tagged", "history");
    EXPECT_EQ(history.Kind(), TypeKind::ARRAY);
    EXPECT_EQ(history.ElementType()->Kind(), TypeKind::SEQUENCE);
    EXPECT_EQ(history.ElementType()->Bound(), 2u);
}

TEST_F(RichTypesTest, IncludesAcrossFoldersResolveRelativeToTheIncludingFile) {
    const DynamicType& route = Member("rich::Tagged", "route");
    EXPECT_EQ(route.Name(), "geometry::PointList");
    EXPECT_EQ(route.Resolved().Bound(), 16u);
    const TypePtr point = provider.Type("geometry::Point");
    EXPECT_EQ(point->GetExtensibility(), Extensibility::FINAL);
    const TypePtr unit = point->MemberAt(3).type;
    ASSERT_EQ(unit->Enumerators().size(), 3u);
    // An ordinal is a value and not a position: index 1 holds 7 and index 2 holds 8.
    EXPECT_EQ(unit->Enumerators()[1].ordinal, 7);
    EXPECT_EQ(unit->Enumerators()[2].ordinal, 8);
}

TEST_F(RichTypesTest, MemberIdsFollowTheIdAttributeThenCount) {
    const TypePtr tagged = provider.Type("rich::Tagged");
    // Ids start at 0 although positions start at 1. The second member has id 10, and the third
    // counts on from there to 11.
    EXPECT_EQ(tagged->MemberAt(1).id, 0u);
    EXPECT_EQ(tagged->MemberAt(2).id, 10u);
    EXPECT_EQ(tagged->MemberAt(3).id, 11u);
    EXPECT_TRUE(provider.IsNestedType("rich::Tagged"));
}

TEST_F(RichTypesTest, EveryPrimitiveSpellingMapsToItsKind) {
    const struct {
        const char* member;
        TypeKind kind;
    } cases[] = {
        {"wide", TypeKind::FLOAT128}, {"small", TypeKind::BYTE},  {"big", TypeKind::UINT64}, {"flag", TypeKind::UINT16},
        {"count", TypeKind::UINT32},  {"stamp", TypeKind::INT64}, {"ch", TypeKind::CHAR8},   {"wch", TypeKind::CHAR16},
        {"f32", TypeKind::FLOAT32},   {"f64", TypeKind::FLOAT64}, {"i16", TypeKind::INT16},  {"ld", TypeKind::FLOAT128},
    };
    for (const auto& expected : cases) {
        // Kind does not look through aliases, so each member must have the primitive type
        // directly.
        EXPECT_EQ(Member("rich::Tagged", expected.member).Kind(), expected.kind) << expected.member;
    }
}

TEST_F(RichTypesTest, TypeLibraryListsTypesInDeclarationOrderAndLooksUpScopedNames) {
    ASSERT_EQ(provider.TypeLibraries(), std::vector<std::string>{std::string(QosProvider::TYPE_LIBRARY)});
    // A leading :: is accepted in the lookup and is not part of the type's own name.
    EXPECT_EQ(provider.Type(QosProvider::TYPE_LIBRARY, "::rich::Point")->Name(), "rich::Point");
    EXPECT_NE(provider.Type("rich::Point"), provider.Type("geometry::Point"));
    const std::vector<std::string> names = provider.TypeNames();
    // The list is not sorted by name: geometry::Point is loaded too, yet rich::Color comes first.
    EXPECT_EQ(names.front(), "rich::Color");
    EXPECT_EQ(names.back(), "units::LengthUnit");
    // A name without its module is refused rather than searched for; both rich and geometry define
    // a Point.
    EXPECT_THROW(provider.Type("Point"), std::runtime_error);
    EXPECT_THROW(provider.Type("Other library", "rich::Point"), std::runtime_error);
}

} // namespace
