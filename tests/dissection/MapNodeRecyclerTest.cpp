// What a thread keeps of released flat maps: the nodes of the largest map released so far, within the bound.
#include <gtest/gtest.h>

#include <string>

#include "dissection/MapNodeRecycler.h"

namespace {

using Map = MapNodeRecycler::Map;

// The index makes each key distinct, so the map holds exactly count entries.
Map Entries(size_t count) {
    Map map;
    for (size_t i = 0; i < count; ++i) {
        map.emplace("SampleData.v[" + std::to_string(i) + "]", std::to_string(i));
    }
    return map;
}

// The kept map grows from two nodes to three. The map of one is refused, and the map of three
// changes places with the two nodes kept before.
TEST(MapNodeRecyclerTest, KeepsTheLargerMapAndHandsItsNodesOutBeforeNewOnes) {
    MapNodeRecycler recycler;
    MapNodeRecycler::EntryOrder unknown;
    Map two = Entries(2);
    recycler.Keep(two, unknown);
    EXPECT_TRUE(two.empty());
    Map one = Entries(1);
    recycler.Keep(one, unknown);
    EXPECT_EQ(one.size(), 1u) << "a smaller map than the kept one is left to its owner";
    Map three = Entries(3);
    recycler.Keep(three, unknown);
    EXPECT_EQ(three.size(), 2u) << "the owner gets the nodes kept before, to release";

    Map filled;
    for (int i = 0; i < 4; ++i) {
        Map::node_type node = recycler.Take();
        ASSERT_FALSE(node.empty());
        // A recycled node still carries its old key, which tells it from a new one. Whoever takes
        // a node must therefore set both key and value before inserting it.
        EXPECT_EQ(node.key().empty(), i == 3) << "three kept nodes, then a new one";
        node.key() = "k" + std::to_string(i);
        node.mapped() = "x";
        EXPECT_TRUE(filled.insert(std::move(node)).inserted);
    }
    EXPECT_EQ(filled.size(), 4u);
}

// One entry above the bound is enough: the owner keeps the whole map, and Take has only a new node
// with an empty key to give.
TEST(MapNodeRecyclerTest, MapsBeyondTheBoundAreNotKept) {
    MapNodeRecycler recycler;
    Map huge = Entries(MapNodeRecycler::MAX_NODES + 1);
    MapNodeRecycler::EntryOrder unknown;
    recycler.Keep(huge, unknown);
    EXPECT_EQ(huge.size(), MapNodeRecycler::MAX_NODES + 1);
    EXPECT_TRUE(recycler.Take().key().empty());
}

} // namespace
