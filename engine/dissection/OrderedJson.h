#pragma once
// The engine's one JSON value type. Objects keep their members in first-insertion order: a dissected sample lists
// a structure's members in the type's order, and injected JSON text keeps the order its author wrote. Assigning to
// an existing member keeps its position; erasing a member and inserting it again puts it last; parsing an object
// that names a member twice keeps the first position and the last value.
#include <nlohmann/json.hpp>

#include "dissection/FifoMap.h"

// The JSON library hands its object type a comparison of its own, which the insertion order has no use for.
template <class Key, class Value, class /*IgnoredCompare*/, class Allocator>
using my_workaround_fifo_map = fifo_map<Key, Value, Allocator>;

using OrderedJson = nlohmann::basic_json<my_workaround_fifo_map>;
