#pragma once
#include <map>
#include <string>

#include "BindingTypes.h"
#include "EngineListener.h"

// The engine-side listener of an object of a Python subclass of EngineListener: each handler, called on an engine
// thread, takes the interpreter lock and calls the Python method of the same name when the subclass overrides it.
// A Python error leaves as std::runtime_error carrying the error's text, made while the lock is still held, so that
// no Python object reaches the engine's threads; it is also reported to sys.unraisablehook, as Python reports errors
// that no caller can receive, so that its traceback shows on stderr.
class PyEngineListener : public Zendrix::EngineListener {
public:
    using Zendrix::EngineListener::EngineListener;

    void OnUserDataJson(const std::string& json) override;
    void OnUserDataMap(const std::map<std::string, std::string>& values) override;
    void OnUserDataAvailableNotification() override;
    void OnDiscoveryDataJson(const std::string& json) override;
    void OnDiscoveryDataMap(const std::map<std::string, std::string>& values) override;
    void OnDiscoveryDataAvailableNotification() override;

    // True on a thread that is running a Python handler of any listener.
    static bool IsHandlerThread();
    // True once the interpreter has begun finalising: no other thread may take its lock then.
    static bool InterpreterFinalizing();

private:
    template <class... Args>
    void CallOverride(const char* name, const Args&... args) const;
};
