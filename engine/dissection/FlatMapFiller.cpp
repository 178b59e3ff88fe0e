#include "dissection/FlatMapFiller.h"

#include <iterator>
#include <utility>

FlatMapFiller::FlatMapFiller(Map& map, MapNodeRecycler::EntryOrder& order, MapNodeRecycler* recycler, bool refill)
    : m_map(map), m_order(order), m_recycler(recycler) {
    m_refilling = refill && m_recycler != nullptr && m_recycler->TakeWhole(m_map, m_order);
    m_last = m_map.end();
}

FlatMapFiller::~FlatMapFiller() { Finish(); }

bool FlatMapFiller::Record(std::string_view key, std::string_view value) {
    if (m_refilling) {
        // Entries before m_recorded hold keys recorded already, so a match here is the key's first recording.
        if (m_recorded < m_order.size() && m_order[m_recorded]->first == key) {
            m_last = m_order[m_recorded++];
            m_last->second.assign(value);
            return true;
        }
        DropUnrecorded();
    }
    Map::node_type node = MapNodeRecycler::TakeFrom(m_recycler);
    node.key().assign(key);
    node.mapped().assign(value);
    // Keys of consecutive leaves often follow each other in the map's order; the place after the previous entry as
    // hint makes those insertions constant time (a wrong hint costs one more comparison).
    const Map::iterator at = m_map.insert(m_last == m_map.end() ? m_map.end() : std::next(m_last), std::move(node));
    if (!node.empty()) { // the key is present: the node stayed here
        if (m_recycler != nullptr) {
            m_recycler->Give(std::move(node));
        }
        return false;
    }
    m_last = at;
    m_order.push_back(at);
    return true;
}

void FlatMapFiller::Finish() {
    if (m_refilling) {
        DropUnrecorded();
    }
}

void FlatMapFiller::DropUnrecorded() {
    m_refilling = false;
    const size_t recorded = m_recorded;
    const size_t unrecorded = m_order.size() - recorded;
    if (unrecorded == 0) {
        return;
    }
    if (recorded < unrecorded) {
        // Fewer entries to move than to drop: the recorded ones move to a new map, and the old one, with what is
        // left in it, goes to the recycler whole.
        Map rest;
        rest.swap(m_map);
        for (size_t i = 0; i < recorded; ++i) {
            m_order[i] = m_map.insert(rest.extract(m_order[i])).position;
        }
        m_order.resize(recorded);
        m_last = recorded == 0 ? m_map.end() : m_order.back();
        if (m_recycler != nullptr) {
            MapNodeRecycler::EntryOrder unknown;
            m_recycler->Keep(rest, unknown);
        }
        return;
    }
    for (size_t i = recorded; i < m_order.size(); ++i) {
        Map::node_type node = m_map.extract(m_order[i]);
        if (m_recycler != nullptr) {
            m_recycler->Give(std::move(node));
        }
    }
    m_order.resize(recorded);
}
