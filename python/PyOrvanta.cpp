#include "PyOrvanta.h"

#include "LiveEngines.h"

PyOrvanta::PyOrvanta() : m_engine(std::make_unique<Zendrix::Orvanta>()) {
    LiveEngines::Add(this);
}

PyOrvanta::~PyOrvanta() {
    LiveEngines::Remove(this);
    {
        py::gil_scoped_release release;
        m_engine.reset();
    }
    // m_boundListener goes after the engine, with the lock held again.
}

void PyOrvanta::BindListener(Zendrix::EngineListener* listener, uint64_t events) {
    // The Python object that owns the listener; None for a null one.
    py::object listenerObject = py::cast(listener, py::return_value_policy::reference);
    {
        py::gil_scoped_release release;
        m_engine->BindListener(listener, events);
    }
    m_boundListener = std::move(listenerObject);
}

void PyOrvanta::SetQueuedMessageKind(uint64_t events) {
    {
        py::gil_scoped_release release;
        m_engine->SetQueuedMessageKind(events);
    }
    m_boundListener = py::object();
}

void PyOrvanta::UnbindListener() {
    {
        py::gil_scoped_release release;
        m_engine->UnbindListener();
    }
    m_boundListener = py::object();
}

void PyOrvanta::Shutdown() {
    {
        py::gil_scoped_release release;
        m_engine->Shutdown();
    }
    m_boundListener = py::object();
}
