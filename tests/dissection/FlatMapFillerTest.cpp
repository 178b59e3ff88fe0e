// Filling a flat map over a released one of the same keys: whatever the keys recorded next, the map ends holding
// exactly them (first value of a repeated key), listed in recorded order, and entries recorded again keep their node.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dissection/FlatMapFiller.h"

namespace {

using Map = MapNodeRecycler::Map;
using Entries = std::vector<std::pair<std::string, std::string>>;

struct Filled {
    Map map;
    MapNodeRecycler::EntryOrder order;
};

// Records entries into filled's (empty) map, drawing on recycler; without finishing when `finish` is false, as when an
// exception ends the filling.
void Fill(Filled& filled, MapNodeRecycler& recycler, const Entries& entries, bool finish = true) {
    std::optional<FlatMapFiller> filler(std::in_place, filled.map, filled.order, &recycler, true);
    for (const auto& [key, value] : entries) {
        filler->Record(key, value);
    }
    if (finish) {
        filler->Finish();
    }
}

// What the map must hold: each key's first value, and the keys in the order first recorded.
void ExpectHolds(const Filled& filled, const Entries& entries) {
    Map expected;
    std::vector<std::string> order;
    for (const auto& [key, value] : entries) {
        if (expected.emplace(key, value).second) {
            order.push_back(key);
        }
    }
    EXPECT_EQ(filled.map, expected);
    std::vector<std::string> listed;
    for (const Map::iterator& entry : filled.order) {
        listed.push_back(entry->first);
    }
    EXPECT_EQ(listed, order);
}

Entries Keys(std::initializer_list<const char*> keys, const std::string& value) {
    Entries entries;
    for (const char* key : keys) {
        entries.emplace_back(key, value);
    }
    return entries;
}

struct Case {
    const char* name;
    Entries next;
};

class FlatMapFillerTest : public testing::TestWithParam<Case> {};

// The released map recorded d, a, c[0], c[1], c[2], b in that order.
TEST_P(FlatMapFillerTest, MapHoldsExactlyTheEntriesRecordedOverAReleasedOne) {
    MapNodeRecycler recycler;
    Filled first;
    Fill(first, recycler, Keys({"d", "a", "c[0]", "c[1]", "c[2]", "b"}, "1"));
    recycler.Keep(first.map, first.order);

    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished" : "ended by an exception");
        Filled next;
        Fill(next, recycler, GetParam().next, finish);
        ExpectHolds(next, GetParam().next);
        recycler.Keep(next.map, next.order);
        Filled again; // the map kept last, refilled with the first keys
        Fill(again, recycler, Keys({"d", "a", "c[0]", "c[1]", "c[2]", "b"}, "1"));
        ExpectHolds(again, Keys({"d", "a", "c[0]", "c[1]", "c[2]", "b"}, "1"));
        recycler.Keep(again.map, again.order);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatMapFillerTest,
    testing::Values(Case{"SameKeys", Keys({"d", "a", "c[0]", "c[1]", "c[2]", "b"}, "2")},
                    Case{"ShorterSequence", Keys({"d", "a", "c[0]", "b"}, "2")},
                    Case{"LongerSequence", Keys({"d", "a", "c[0]", "c[1]", "c[2]", "c[3]", "c[4]", "b"}, "2")},
                    Case{"FewerAtTheEnd", Keys({"d", "a", "c[0]", "c[1]", "c[2]"}, "2")},
                    Case{"MoreAtTheEnd", Keys({"d", "a", "c[0]", "c[1]", "c[2]", "b", "e"}, "2")},
                    Case{"OtherKeysFromTheFirst", Keys({"x", "y"}, "2")},
                    Case{"OldKeysInAnotherOrder", Keys({"b", "a", "d", "c[0]"}, "2")},
                    Case{"RepeatedKeyWhileRefilling", {{"d", "2"}, {"a", "2"}, {"a", "3"}, {"c[0]", "2"}}},
                    Case{"RepeatedKeyOfTheFirstEntries", {{"d", "2"}, {"d", "3"}, {"a", "2"}}},
                    Case{"Nothing", {}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(FlatMapFillerTest, EntriesRecordedAgainKeepTheirNodes) {
    MapNodeRecycler recycler;
    Filled first;
    Fill(first, recycler, Keys({"k", "v[0]", "v[1]"}, "1"));
    const std::string* node = &first.map.at("v[1]");
    recycler.Keep(first.map, first.order);
    Filled next;
    Fill(next, recycler, Keys({"k", "v[0]", "v[1]"}, "2"));
    EXPECT_EQ(&next.map.at("v[1]"), node);
    EXPECT_EQ(next.map.at("v[1]"), "2");
}

TEST(FlatMapFillerTest, MapFilledWithoutItsOrderIsNotRefilled) {
    MapNodeRecycler recycler;
    Map map{{"a", "1"}, {"b", "1"}};
    MapNodeRecycler::EntryOrder unknown;
    recycler.Keep(map, unknown);
    Filled next;
    Fill(next, recycler, Keys({"b"}, "2"));
    ExpectHolds(next, Keys({"b"}, "2"));
}

} // namespace
