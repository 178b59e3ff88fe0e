#include "PyEngineListener.h"

#include <Python.h>

#include <stdexcept>

namespace {

// How many Python handler calls the thread is inside (a handler may deliver for another engine).
thread_local int t_handlerDepth = 0;

// Counts one handler call on the thread for the scope's lifetime.
class HandlerScope {
public:
    HandlerScope() { ++t_handlerDepth; }
    ~HandlerScope() { --t_handlerDepth; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// A finalising interpreter ends any other thread that asks for its lock, which would leave the engine's listener
// lock held for ever; such a call is skipped instead.
bool InterpreterFinalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

} // namespace

template <class... Args>
void PyEngineListener::CallOverride(const char* name, const Args&... args) const {
    if (InterpreterFinalizing()) {
        return;
    }
    const HandlerScope handler;
    py::gil_scoped_acquire gil;
    try {
        // Null when the subclass does not override the method, or when its override is calling this base method.
        const py::function override = py::get_override(static_cast<const Zendrix::EngineListener*>(this), name);
        if (override) {
            override(args...);
        }
    } catch (const py::error_already_set& e) {
        throw std::runtime_error(e.what());
    } catch (const py::builtin_exception& e) {
        throw std::runtime_error(e.what());
    }
}

bool PyEngineListener::IsHandlerThread() {
    return t_handlerDepth > 0;
}

void PyEngineListener::OnUserDataJson(const std::string& json) {
    CallOverride("OnUserDataJson", json);
}

void PyEngineListener::OnUserDataMap(const std::map<std::string, std::string>& values) {
    CallOverride("OnUserDataMap", values);
}

void PyEngineListener::OnUserDataAvailableNotification() {
    CallOverride("OnUserDataAvailableNotification");
}

void PyEngineListener::OnDiscoveryDataJson(const std::string& json) {
    CallOverride("OnDiscoveryDataJson", json);
}

void PyEngineListener::OnDiscoveryDataMap(const std::map<std::string, std::string>& values) {
    CallOverride("OnDiscoveryDataMap", values);
}

void PyEngineListener::OnDiscoveryDataAvailableNotification() {
    CallOverride("OnDiscoveryDataAvailableNotification");
}
