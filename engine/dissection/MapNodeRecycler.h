#pragma once
// Released flat maps, kept per thread for the next maps built on that thread. A map of a thousand entries otherwise
// costs two thousand allocations to build (each entry's node and key text) and as many to release; a kept node comes
// with its texts' capacity, so refilling it allocates nothing. A map kept with the order in which its entries were
// recorded can be handed out whole, for a map of the same keys to be refilled in place (see FlatMapFiller).
//
// Each thread keeps at most one released map's nodes, and none of a map larger than MAX_NODES, so what a thread
// holds stays bounded whatever the samples; the nodes go with the thread.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

class MapNodeRecycler {
public:
    using Map = std::map<std::string, std::string>;
    // The entries of a map in the order they were recorded, each once.
    using EntryOrder = std::vector<Map::iterator>;
    // The most nodes a thread keeps (about 150 bytes each with their texts).
    static constexpr size_t MAX_NODES = 4096;

    // The calling thread's recycler, or null once it is destroyed: objects of the thread destroyed after it (a sample
    // a host keeps in a static, released when the process ends) give their nodes back to the heap.
    static MapNodeRecycler* ForThisThread();
    // A node from the recycler, or a new one with empty texts when there is none.
    static Map::node_type TakeFrom(MapNodeRecycler* recycler);

    // Takes the entries of map, leaving it with the nodes kept before (which the caller releases), when it has more
    // of them than are kept now and not more than MAX_NODES; otherwise leaves it as it is. order lists map's entries
    // in recorded order, or is empty when that is not known; it is kept with the map, and left empty.
    void Keep(Map& map, EntryOrder& order);
    // Hands the kept map whole to the caller's empty map, with the order of its entries, when it was kept with one;
    // false, and nothing changed, otherwise.
    bool TakeWhole(Map& map, EntryOrder& order);
    // A node for an entry: a kept one, whose key and value the caller assigns, or a new one with empty texts.
    Map::node_type Take();
    // Keeps a node its owner no longer needs, while fewer than MAX_NODES are kept and its key is not kept yet.
    void Give(Map::node_type&& node);

private:
    Map m_nodes;
    EntryOrder m_order; // m_nodes' entries in recorded order when it is a map kept whole with its order, else empty
};
