/*
 * Checks that a fifo_map keeps its insertion order and its lookup by key in agreement, and that
 * OrderedJson keeps the member order of parsed text. The first two cases change maps by move,
 * swap, copy and erasure, then look keys up and compare the order of the remaining ones, which
 * Keys collects by walking the map. The last case applies similar checks to an object of 1000
 * members.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dissection/FifoMap.h"
#include "dissection/OrderedJson.h"

namespace {

using Map = fifo_map<std::string, int>;

// Keys longer than any short-string buffer, so that views into moved or copied keys would show.
std::string LongKey(const std::string& name) {
    return name + std::string(40, '_');
}

std::vector<std::string> Keys(const Map& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) {
        keys.push_back(key);
    }
    return keys;
}

TEST(FifoMap, MovedAndSwappedMapsStillFindTheirKeys) {
    Map source;
    source[LongKey("b")] = 1;
    source[LongKey("a")] = 2;
    Map moved(std::move(source));
    EXPECT_EQ(moved.at(LongKey("a")), 2);
    Map other{{LongKey("z"), 9}};
    other.swap(moved);
    EXPECT_EQ(other.at(LongKey("b")), 1);
    EXPECT_EQ(moved.at(LongKey("z")), 9);
    EXPECT_EQ(moved.count(LongKey("b")), 0u);
    Map assigned;
    // The copy holds b and a, so the erase from other on the next line must leave assigned with
    // both.
    assigned = other;
    other.erase(LongKey("b"));
    EXPECT_EQ(Keys(assigned), (std::vector<std::string>{LongKey("b"), LongKey("a")}));
    EXPECT_EQ(Keys(other), std::vector<std::string>{LongKey("a")});
}

TEST(FifoMap, ErasingByPositionAndRangeKeepsTheIndex) {
    Map map{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    auto next = map.erase(map.find("b"));
    EXPECT_EQ(next->first, "c");
    // The map is now a, c, d, so this range removes c and d together.
    map.erase(map.find("c"), map.end());
    EXPECT_EQ(Keys(map), std::vector<std::string>{"a"});
    EXPECT_EQ(map.find("d"), map.end());
    map["d"] = 5;
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "d"}));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find("a"), map.end());
    EXPECT_THROW(map.at("a"), std::out_of_range);
}

TEST(FifoMap, ComparesMembersInOrder) {
    EXPECT_EQ((Map{{"a", 1}, {"b", 2}}), (Map{{"a", 1}, {"b", 2}}));
    EXPECT_NE((Map{{"a", 1}, {"b", 2}}), (Map{{"b", 2}, {"a", 1}}));
    EXPECT_NE((Map{{"a", 1}}), (Map{{"a", 2}}));
}

TEST(FifoMap, LargeParsedObjectKeepsItsOrder) {
    // Names run from m999 down to m0, so sorting the members by name would change the text.
    std::string text = "{";
    for (int i = 999; i >= 0; --i) {
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + (i > 0 ? "," : "}");
    }
    const OrderedJson object = OrderedJson::parse(text);
    EXPECT_EQ(object.dump(), text);
    EXPECT_EQ(object.at("m500"), 500);
    OrderedJson copy = object;
    copy.erase("m999");
    EXPECT_EQ(copy.begin().key(), "m998");
    EXPECT_EQ(object.begin().key(), "m999");
}

} // namespace
