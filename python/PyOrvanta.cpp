#include "PyOrvanta.h"

#include <thread>
#include <utility>

#include "LiveEngines.h"
#include "PyEngineListener.h"

PyOrvanta::PyOrvanta() : m_engine(std::make_unique<Zendrix::Orvanta>()) {
    LiveEngines::Add(this);
}

PyOrvanta::~PyOrvanta() {
    LiveEngines::Remove(this);
    if (PyEngineListener::IsHandlerThread()) {
        std::thread([engine = std::move(m_engine)]() mutable { engine.reset(); }).detach();
    } else {
        py::gil_scoped_release release;
        m_engine.reset();
    }
    // m_boundListener goes after the engine, with the lock held again.
}

void PyOrvanta::BindListener(Zendrix::EngineListener* listener, uint64_t events) {
    // The Python object that owns the listener; None for a null one.
    py::object listenerObject = py::cast(listener, py::return_value_policy::reference);
    Rebind([&](Zendrix::Orvanta& engine) { engine.BindListener(listener, events); }, listenerObject);
}

void PyOrvanta::SetQueuedMessageKind(uint64_t events) {
    py::object none;
    Rebind([&](Zendrix::Orvanta& engine) { engine.SetQueuedMessageKind(events); }, none);
}

void PyOrvanta::UnbindListener() {
    py::object none;
    Rebind([](Zendrix::Orvanta& engine) { engine.UnbindListener(); }, none);
}

void PyOrvanta::Shutdown() {
    py::object none;
    Rebind([](Zendrix::Orvanta& engine) { engine.Shutdown(); }, none);
}

void PyOrvanta::Rebind(const std::function<void(Zendrix::Orvanta&)>& engineCall, py::object& listener) {
    py::gil_scoped_release release;
    // A handler thread does not wait here: a thread holding the mutex may be waiting inside the engine for the
    // listener lock that the handler's thread holds. The engine refuses a handler's call into its own engine.
    std::unique_lock<std::mutex> lock(m_rebindMutex, std::defer_lock);
    if (!PyEngineListener::IsHandlerThread()) {
        lock.lock();
    }
    engineCall(*m_engine);
    py::gil_scoped_acquire gil;
    std::swap(m_boundListener, listener);
}
