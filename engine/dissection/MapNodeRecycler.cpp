#include "dissection/MapNodeRecycler.h"

MapNodeRecycler& MapNodeRecycler::ForThisThread() {
    thread_local MapNodeRecycler recycler;
    return recycler;
}

void MapNodeRecycler::Keep(Map& map) {
    if (map.size() > m_nodes.size() && map.size() <= MAX_NODES) {
        m_nodes.swap(map);
    }
}

MapNodeRecycler::Map::node_type MapNodeRecycler::Take() {
    if (m_nodes.empty()) {
        Map fresh;
        fresh.try_emplace(std::string());
        return fresh.extract(fresh.begin());
    }
    return m_nodes.extract(m_nodes.begin());
}
