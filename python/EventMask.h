#pragma once
// The event mask of BindListener and SetQueuedMessageKind: an int from 0 to 2**64-1 or an object that converts to
// one, such as a member of EngineListenerEventsOptions or a combination of members made with |.
#include <cstdint>

#include "BindingTypes.h"

struct EventMask {
    uint64_t events = 0;
};

namespace pybind11::detail {

template <>
struct type_caster<EventMask> {
    PYBIND11_TYPE_CASTER(EventMask, const_name("SupportsIndex"));

    bool load(handle source, bool convert) {
        make_caster<uint64_t> events;
        if (!events.load(source, convert)) {
            return false;
        }
        value.events = cast_op<uint64_t>(events);
        return true;
    }
};

} // namespace pybind11::detail
