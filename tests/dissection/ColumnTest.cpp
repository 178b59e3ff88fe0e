#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dissection/Column.h"

namespace {

TEST(ColumnTest, NestedNamePartsJoinIntoFullAndPlainNames) {
    const struct {
        std::vector<std::string> parts;
        const char* fullName;
        const char* plainFullName;
    } cases[] = {
        {{}, "", ""},
        {{"a", "b", "[3]", "c"}, "a.b[3].c", "a.b[3].c"},
        {{"s", "[i]", "[i]"}, "s[i][i]", "s[i][i]"},
        {{"m", "[1][2]"}, "m[1][2]", "m[1][2]"},
        {{"arr", "[]"}, "arr[]", "arr[]"},
        {{"u", "{_d=2}b"}, "u.{_d=2}b", "u.b"},
        {{"u", "{_d=12}b", "{_d=3}c"}, "u.{_d=12}b.{_d=3}c", "u.b.c"},
        {{"u", "{_d=1/2}b"}, "u.{_d=1/2}b", "u.{_d=1/2}b"},
        {{"u", "{_d=-1}b"}, "u.{_d=-1}b", "u.{_d=-1}b"},
        {{"u", "{_d=}b"}, "u.{_d=}b", "u.{_d=}b"},
        {{"su", "[i]", "{_d=1}p"}, "su[i].{_d=1}p", "su[i].p"},
        {{"{_d=0}zero"}, "{_d=0}zero", "zero"},
    };
    for (const auto& expected : cases) {
        Column column;
        column.nestedName = expected.parts;
        column.BuildNestedNameConcatenated();
        EXPECT_EQ(column.fullName, expected.fullName);
        EXPECT_EQ(column.plainFullName, expected.plainFullName) << expected.fullName;
    }
}

TEST(ColumnTest, DefaultColumnHasLevelOneAndNoType) {
    const Column column;
    EXPECT_EQ(column.level, 1u);
    EXPECT_EQ(column.DT(), nullptr);
    EXPECT_EQ(column.typeKind, platform::TypeKind::NONE);
    EXPECT_FALSE(column.bound.has_value());
    EXPECT_FALSE(column.metadata);
    EXPECT_EQ(column.firstEnumerator.value, 0);
}

TEST(ColumnTest, CopiesShareTheTypeAndAreIndependentOtherwise) {
    Column length;
    length.DT(platform::MakeSequence(platform::MakePrimitive(platform::TypeKind::INT32), 4));
    length.contentType = length.DT()->ElementType();
    auto metadata = std::make_shared<DDSXmlMetadata>();
    metadata->userComment = "original";
    length.metadata = metadata;
    length.nestedName = {"s"};

    Column copy(length);
    EXPECT_EQ(copy.DT(), length.DT());
    EXPECT_EQ(copy.contentType, length.contentType);
    copy.nestedName.push_back("[i]");
    auto changed = std::make_shared<DDSXmlMetadata>(*copy.metadata);
    changed->userComment = "changed";
    copy.metadata = changed;
    EXPECT_EQ(length.nestedName, std::vector<std::string>{"s"});
    EXPECT_EQ(length.metadata->userComment, "original");

    Column target;
    target.bound = 7;
    target = Column();
    EXPECT_FALSE(target.bound.has_value()) << "an optional absent in the source becomes absent";
}

} // namespace
