#pragma once
// The listener argument of BindListener: an EngineListener object, or None for no listener.
#include "BindingTypes.h"
#include "EngineListener.h"

struct OptionalListener {
    Zendrix::EngineListener* listener = nullptr;
};

namespace pybind11::detail {

template <>
struct type_caster<OptionalListener> {
    PYBIND11_TYPE_CASTER(OptionalListener, const_name("Optional[EngineListener]"));

    bool load(handle source, bool convert) {
        if (source.is_none()) {
            value.listener = nullptr;
            return true;
        }
        make_caster<Zendrix::EngineListener> listener;
        if (!listener.load(source, convert)) {
            return false;
        }
        value.listener = cast_op<Zendrix::EngineListener*>(listener);
        return true;
    }
};

} // namespace pybind11::detail
