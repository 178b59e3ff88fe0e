#pragma once
// Turns the flat key -> text map of an injection into the nested JSON document the injector reads.
//
// A key names a member by its path: parts joined by "." (or "/", as the key's JSON pointer splits there too), array
// and sequence positions as "[n]" after the part they index. An index must be a plain decimal number: digits only,
// without sign, blank or leading zero. Nothing is sized by an index: the positions of a collection become a JSON
// array when they run from 0 without a gap, and otherwise an object named by index, whose numbers the injector
// checks against the member's bound before it builds anything. Keys that give a value to a part that other keys
// give members or elements, or that use a part both as a structure and as a collection, are refused.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "dissection/OrderedJson.h"

class FlatMapUnflattener {
public:
    // Throws std::runtime_error naming the key and the reason for a malformed index, a key nested deeper than any
    // type and conflicting keys.
    static OrderedJson Unflatten(const std::map<std::string, std::string>& map);

private:
    // What the keys make of one path: a leaf, or a container of members or of indexes.
    struct Node {
        enum class Shape { LEAF, MEMBERS, INDEXES } shape;
        std::set<uint64_t> indexes;
        // True when the container holds elements 0 to n - 1 without a gap.
        bool IsDense() const { return !indexes.empty() && *indexes.rbegin() + 1 == indexes.size(); }
    };
    struct Part {
        std::string name;
        bool isIndex = false;
        uint64_t index = 0;
        const Node* container = nullptr; // of an index, once the key is added
    };

    static std::vector<Part> Parts(const std::string& key);
    static uint64_t Index(const std::string& key, const std::string& text);
    void Add(const std::string& key, std::vector<Part>& parts);

    std::unordered_map<std::string, Node> m_nodes;
};
