#pragma once
#include <cstdint>
#include <memory>

#include "BindingTypes.h"
#include "EngineListener.h"
#include "Orvanta.h"

// What one Python Orvanta object holds: its engine, and the Python listener object that the engine was last bound
// to. The engine keeps only a plain pointer to the listener, so the Python object is kept here until a later call
// has replaced or removed it without error, and no longer than that (binding in a loop does not pile up listeners).
//
// Every member function is called with the interpreter lock held and releases it around the engine call: engine
// threads take the engine's listener lock before the interpreter lock.
class PyOrvanta {
public:
    PyOrvanta();
    // Destroys the engine (which shuts it down when the program did not) with the interpreter lock released.
    ~PyOrvanta();
    PyOrvanta(const PyOrvanta&) = delete;
    PyOrvanta& operator=(const PyOrvanta&) = delete;

    // For calls that keep no Python state; the caller releases the interpreter lock.
    Zendrix::Orvanta& Engine() { return *m_engine; }

    void BindListener(Zendrix::EngineListener* listener, uint64_t events);
    void SetQueuedMessageKind(uint64_t events);
    void UnbindListener();
    void Shutdown();

private:
    std::unique_ptr<Zendrix::Orvanta> m_engine;
    py::object m_boundListener;
};
