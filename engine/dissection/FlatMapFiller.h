#pragma once
// Fills a sample's flat map entry by entry, keeping the order of its entries beside it.
//
// Consecutive samples of a topic mostly have the same keys. When the map starts empty and this thread kept a
// released map whole with its entries' order, that map is taken: while the keys come in the order they came in
// before, an entry is only compared with the key given and gets its new value, so it costs no node taken, no key
// copied into a node and no tree rebalanced. At the first key that differs (a key that repeats within a sample is
// one, so such types are filled as usual), the entries not recorded again leave the map (their nodes go back to the
// recycler) and entries are inserted as usual from there. Finish drops what the taken map holds beyond the entries
// recorded, so that the map holds this filling's entries only.
#include <cstddef>
#include <string_view>

#include "dissection/MapNodeRecycler.h"

class FlatMapFiller {
public:
    using Map = MapNodeRecycler::Map;

    // order lists map's entries in recorded order; recycler is the thread's (or null). With refill, an empty map
    // takes the recycler's map whole when it was kept with its order; the filling must then be finished before the
    // map is read.
    FlatMapFiller(Map& map, MapNodeRecycler::EntryOrder& order, MapNodeRecycler* recycler, bool refill);
    // Finishes, so that a filling ended by an exception leaves no stale entry either.
    ~FlatMapFiller();
    FlatMapFiller(const FlatMapFiller&) = delete;
    FlatMapFiller& operator=(const FlatMapFiller&) = delete;

    // Records key -> value; false, and the map unchanged, when key was recorded before.
    bool Record(std::string_view key, std::string_view value);
    // Drops the entries of a taken map that were not recorded again.
    void Finish();

private:
    void DropUnrecorded();

    Map& m_map;
    MapNodeRecycler::EntryOrder& m_order;
    MapNodeRecycler* m_recycler;
    bool m_refilling = false;
    size_t m_recorded = 0;   // while refilling: the leading entries of m_order recorded again
    Map::iterator m_last;    // the entry recorded last, or end()
};
