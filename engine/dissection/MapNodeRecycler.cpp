#include "dissection/MapNodeRecycler.h"

namespace {

// Set when the thread's recycler is destroyed; trivially destructible, so it can still be read afterwards.
thread_local bool t_recyclerDestroyed = false;

struct ThreadRecycler {
    MapNodeRecycler recycler;
    ~ThreadRecycler() { t_recyclerDestroyed = true; }
};

} // namespace

MapNodeRecycler* MapNodeRecycler::ForThisThread() {
    if (t_recyclerDestroyed) {
        return nullptr;
    }
    thread_local ThreadRecycler thread;
    return &thread.recycler;
}

MapNodeRecycler::Map::node_type MapNodeRecycler::TakeFrom(MapNodeRecycler* recycler) {
    if (recycler != nullptr) {
        return recycler->Take();
    }
    Map fresh;
    fresh.try_emplace(std::string());
    return fresh.extract(fresh.begin());
}

void MapNodeRecycler::Keep(Map& map, EntryOrder& order) {
    if (map.size() > m_nodes.size() && map.size() <= MAX_NODES) {
        m_nodes.swap(map);
        if (order.size() == m_nodes.size()) {
            m_order.swap(order);
        } else {
            m_order.clear();
        }
        order.clear();
    }
}

bool MapNodeRecycler::TakeWhole(Map& map, EntryOrder& order) {
    if (m_order.empty() || !map.empty()) {
        return false;
    }
    map.swap(m_nodes);
    order.swap(m_order);
    m_order.clear();
    return true;
}

MapNodeRecycler::Map::node_type MapNodeRecycler::Take() {
    if (m_nodes.empty()) {
        return TakeFrom(nullptr);
    }
    m_order.clear();
    return m_nodes.extract(m_nodes.begin());
}

void MapNodeRecycler::Give(Map::node_type&& node) {
    if (!node.empty() && m_nodes.size() < MAX_NODES) {
        m_order.clear();
        m_nodes.insert(std::move(node));
    }
}
