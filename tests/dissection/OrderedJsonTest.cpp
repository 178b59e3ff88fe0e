/*
 * Pins the member order of OrderedJson: members come out in the order of their first insertion,
 * whether they are added singly, parsed from text or rebuilt from flat paths. A new value leaves a
 * member in its place, while erasing it gives the place up.
 */
#include <gtest/gtest.h>

#include "dissection/OrderedJson.h"

namespace {

// Joins the keys in iteration order without separators, so the tests use keys of one letter.
std::string Keys(const OrderedJson& object) {
    std::string keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys += it.key();
    }
    return keys;
}

TEST(OrderedJson, MembersKeepFirstInsertionOrder) {
    OrderedJson object;
    object["b"] = 1;
    object["a"] = 2;
    object["c"] = 3;
    EXPECT_EQ(Keys(object), "bac");
    EXPECT_EQ(object.dump(), R"({"b":1,"a":2,"c":3})");
}

TEST(OrderedJson, ExistingMemberKeepsItsPlace) {
    OrderedJson object = OrderedJson::object();
    object["b"] = 1;
    object["a"] = 2;
    // emplace leaves an existing value alone and reports false, whereas operator[] below
    // overwrites it in place.
    EXPECT_FALSE(object.emplace("b", 9).second);
    EXPECT_EQ(object.dump(), R"({"b":1,"a":2})");
    object["b"] = 9;
    EXPECT_EQ(object.dump(), R"({"b":9,"a":2})");
}

TEST(OrderedJson, ErasedMemberInsertedAgainComesLast) {
    OrderedJson object = OrderedJson::parse(R"({"a":1,"b":2,"c":3})");
    object.erase("a");
    object["a"] = 4;
    EXPECT_EQ(object.dump(), R"({"b":2,"c":3,"a":4})");
}

// Both sides then add the same key, which would show any order bookkeeping shared between them.
TEST(OrderedJson, CopyIsIndependentOfItsSource) {
    OrderedJson source;
    source["b"] = 1;
    source["a"] = 2;
    OrderedJson copy = source;
    copy["z"] = 3;
    EXPECT_EQ(Keys(copy), "baz");
    EXPECT_EQ(Keys(source), "ba");
    source["z"] = 4;
    EXPECT_EQ(Keys(source), "baz");
    EXPECT_EQ(copy["z"], 3);
}

TEST(OrderedJson, FindOfAnAbsentKeyAddsNothing) {
    OrderedJson object = OrderedJson::parse(R"({"a":1})");
    // Unlike operator[], find must not create the member, or "missing" would come before "b".
    EXPECT_EQ(object.find("missing"), object.end());
    object["b"] = 2;
    EXPECT_EQ(Keys(object), "ab");
}

TEST(OrderedJson, RepeatedNameInTextKeepsFirstPlaceAndLastValue) {
    EXPECT_EQ(OrderedJson::parse(R"({"x":1,"y":2,"x":3})").dump(), R"({"x":3,"y":2})");
}

TEST(OrderedJson, UnflattenFollowsTheOrderOfTheFlatMembers) {
    OrderedJson flat;
    flat["/s/z"] = 1;
    flat["/s/a"] = 2;
    flat["/b"] = 3;
    EXPECT_EQ(flat.unflatten().dump(), R"({"s":{"z":1,"a":2},"b":3})");
    // Flattening again restores the same paths and values, so nothing is lost on the way.
    EXPECT_EQ(flat.unflatten().flatten(), flat);
}

} // namespace
