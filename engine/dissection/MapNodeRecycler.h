#pragma once
// Nodes of released flat maps, kept per thread for the next maps built on that thread. A map of a thousand entries
// otherwise costs two thousand allocations to build (each entry's node and key text) and as many to release; a kept
// node comes with its texts' capacity, so refilling it allocates nothing.
//
// Each thread keeps at most one released map's nodes, and none of a map larger than MAX_NODES, so what a thread
// holds stays bounded whatever the samples; the nodes go with the thread.
#include <cstddef>
#include <map>
#include <string>

class MapNodeRecycler {
public:
    using Map = std::map<std::string, std::string>;
    // The most nodes a thread keeps (about 150 bytes each with their texts).
    static constexpr size_t MAX_NODES = 4096;

    // The calling thread's recycler, or null once it is destroyed: objects of the thread destroyed after it (a sample
    // a host keeps in a static, released when the process ends) give their nodes back to the heap.
    static MapNodeRecycler* ForThisThread();
    // A node from the recycler, or a new one with empty texts when there is none.
    static Map::node_type TakeFrom(MapNodeRecycler* recycler);

    // Takes the entries of map, leaving it with the nodes kept before (which the caller releases), when it has more
    // of them than are kept now and not more than MAX_NODES; otherwise leaves it as it is.
    void Keep(Map& map);
    // A node for an entry: a kept one, whose key and value the caller assigns, or a new one with empty texts.
    Map::node_type Take();

private:
    Map m_nodes;
};
