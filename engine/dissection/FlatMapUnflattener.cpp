#include "dissection/FlatMapUnflattener.h"

#include <stdexcept>

#include "platform/types/DynamicType.h"

namespace {

// Outside text quoted in a message is cut: keys may be long enough to nest deeper than any type.
std::string Shown(const std::string& text) {
    constexpr size_t SHOWN = 64;
    return text.substr(0, SHOWN) + (text.size() > SHOWN ? "..." : "");
}

// The longest decimal index read; any index of 20 digits or more lies beyond every collection's 32-bit length.
constexpr size_t MAX_INDEX_DIGITS = 19;

} // namespace

OrderedJson FlatMapUnflattener::Unflatten(const std::map<std::string, std::string>& map) {
    if (map.empty()) {
        return OrderedJson::object();
    }
    FlatMapUnflattener unflattener;
    unflattener.m_nodes.reserve(map.size() * 2);
    std::vector<std::vector<Part>> keyParts;
    keyParts.reserve(map.size());
    for (const auto& [key, value] : map) {
        keyParts.push_back(Parts(key));
        unflattener.Add(key, keyParts.back());
    }
    // Every key is valid and fits the others: the document is built with no further check.
    OrderedJson document;
    size_t k = 0;
    for (const auto& [key, value] : map) {
        OrderedJson* node = &document;
        for (const Part& part : keyParts[k]) {
            if (part.isIndex && part.container->IsDense()) {
                if (!node->is_array()) {
                    *node = OrderedJson::array();
                }
                node = &(*node)[static_cast<size_t>(part.index)];
            } else {
                if (!node->is_object()) {
                    *node = OrderedJson::object();
                }
                node = &(*node)[part.name];
            }
        }
        *node = value;
        ++k;
    }
    return document;
}

std::vector<FlatMapUnflattener::Part> FlatMapUnflattener::Parts(const std::string& key) {
    // The parts are those of the key's JSON pointer, which the injector's look-ups split the same way: "." and "/"
    // begin a member, "[" an index, and "]" is dropped.
    std::vector<Part> parts(1);
    for (const char c : key) {
        if (c == '.' || c == '/') {
            parts.push_back({});
        } else if (c == '[') {
            parts.push_back({.name = {}, .isIndex = true});
        } else if (c != ']') {
            parts.back().name += c;
        }
    }
    if (parts.size() > 1 && !parts.back().isIndex && parts.back().name.empty()) {
        parts.pop_back(); // a key ending in "." names the part before it
    }
    // The value of a key of n parts lies in a container n - 1 levels below the top; JSON text is held to the same
    // depth, the types' nesting bound (InjectionInput::Parse).
    constexpr size_t MAX_DEPTH = platform::DynamicType::MAX_NESTING;
    if (parts.size() > MAX_DEPTH + 1) {
        throw std::runtime_error("the key '" + Shown(key) + "' nests deeper than " + std::to_string(MAX_DEPTH) +
                                 " levels below its top level, deeper than any type");
    }
    return parts;
}

uint64_t FlatMapUnflattener::Index(const std::string& key, const std::string& text) {
    if (text.empty()) {
        throw std::runtime_error("the key '" + Shown(key) + "' has an empty index");
    }
    if (text.find_first_not_of("0123456789") != std::string::npos || (text.size() > 1 && text.front() == '0')) {
        throw std::runtime_error("the key '" + Shown(key) + "' has the index '" + Shown(text) +
                                 "', which is not a plain decimal number (digits only, without sign, blank or "
                                 "leading zero)");
    }
    if (text.size() > MAX_INDEX_DIGITS) {
        throw std::runtime_error("the key '" + Shown(key) + "' has the index '" + Shown(text) +
                                 "', which is larger than any array or sequence");
    }
    return std::stoull(text);
}

void FlatMapUnflattener::Add(const std::string& key, std::vector<Part>& parts) {
    std::string path;
    std::string shownPath; // the key's beginning up to the part reached
    for (Part& part : parts) {
        const Node::Shape shape = part.isIndex ? Node::Shape::INDEXES : Node::Shape::MEMBERS;
        if (part.isIndex) {
            part.index = Index(key, part.name);
        }
        const auto [container, added] = m_nodes.try_emplace(path, Node{shape, {}});
        if (!added && container->second.shape != shape) {
            if (container->second.shape == Node::Shape::LEAF) {
                throw std::runtime_error("the key '" + Shown(key) + "' goes inside '" + Shown(shownPath) +
                                         "', to which another key gives a value");
            }
            throw std::runtime_error("the key '" + Shown(key) + "' uses '" + Shown(shownPath) + "' as " +
                                     (part.isIndex ? "an array or sequence" : "a structure") +
                                     ", which other keys use as " +
                                     (part.isIndex ? "a structure" : "an array or sequence"));
        }
        if (part.isIndex) {
            container->second.indexes.insert(part.index);
            part.container = &container->second; // elements of an unordered map keep their address
            shownPath += "[" + part.name + "]";
        } else {
            shownPath += (path.empty() ? "" : ".") + part.name;
        }
        path += '/';
        path += part.name;
    }
    const auto [leaf, added] = m_nodes.try_emplace(path, Node{Node::Shape::LEAF, {}});
    if (!added) {
        throw std::runtime_error("the key '" + Shown(key) + "' gives a value to '" + Shown(shownPath) + "', " +
                                 (leaf->second.shape == Node::Shape::LEAF ? "which another key names as well"
                                                                          : "to which other keys give members or "
                                                                            "elements"));
    }
}
