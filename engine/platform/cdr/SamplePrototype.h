#pragma once
// New default samples for the decoder, copied from a per-thread prototype of each type: copying a default tree
// costs about half of building it member by member from the type.
//
// Prototypes live in a thread-local table keyed by the type's address; each one holds its type, so an address is
// never reused while its prototype exists. The table is emptied when it grows past MAX_PROTOTYPES.
#include "platform/data/DynamicData.h"

namespace platform {

class SamplePrototype {
public:
    static constexpr size_t MAX_PROTOTYPES = 1024;

    // Equal to DynamicData(type).
    static DynamicData NewSample(const TypePtr& type);
};

} // namespace platform
