#include "PyEngineListener.h"

#include <Python.h>

#include <stdexcept>

#include "ReturnedText.h"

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

} // namespace

template <class... Args>
void PyEngineListener::CallOverride(const char* name, const Args&... args) const {
    // A finalising interpreter ends any other thread that asks for its lock, which would leave the engine's
    // listener lock held for ever; such a call is skipped instead.
    if (InterpreterFinalizing()) {
        return;
    }
    const HandlerScope handler;
    py::gil_scoped_acquire gil;
    py::function override;
    // Where a failure is reported to come from: the override once found, else the handler's name.
    const auto origin = [&override, name]() -> py::object { return override ? py::object(override) : py::str(name); };
    try {
        // Null when the subclass does not override the method, or when its override is calling this base method.
        override = py::get_override(static_cast<const Zendrix::EngineListener*>(this), name);
        if (override) {
            override(args...);
        }
    } catch (py::error_already_set& e) {
        const std::string text = e.what();
        e.discard_as_unraisable(origin());
        throw std::runtime_error(text);
    } catch (const py::builtin_exception& e) {
        e.set_error();
        PyErr_WriteUnraisable(origin().ptr());
        throw std::runtime_error(e.what());
    }
}

bool PyEngineListener::IsHandlerThread() {
    return t_handlerDepth > 0;
}

bool PyEngineListener::InterpreterFinalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

void PyEngineListener::OnUserDataJson(const std::string& json) {
    CallOverride("OnUserDataJson", json);
}

void PyEngineListener::OnUserDataMap(const std::map<std::string, std::string>& values) {
    CallOverride("OnUserDataMap", ReplacedTextMapView{&values});
}

void PyEngineListener::OnUserDataAvailableNotification() {
    CallOverride("OnUserDataAvailableNotification");
}

void PyEngineListener::OnDiscoveryDataJson(const std::string& json) {
    CallOverride("OnDiscoveryDataJson", json);
}

void PyEngineListener::OnDiscoveryDataMap(const std::map<std::string, std::string>& values) {
    CallOverride("OnDiscoveryDataMap", ReplacedTextMapView{&values});
}

void PyEngineListener::OnDiscoveryDataAvailableNotification() {
    CallOverride("OnDiscoveryDataAvailableNotification");
}
