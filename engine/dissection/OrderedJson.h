#pragma once
// The engine's one JSON value type. Objects keep their members in first-insertion order: a dissected sample lists
// a structure's members in the type's order, and injected JSON text keeps the order its author wrote. Assigning to
// an existing member keeps its position; erasing a member and inserting it again puts it last; parsing an object
// that names a member twice keeps the first position and the last value.
#include <nlohmann/json.hpp>

using OrderedJson = nlohmann::ordered_json;
