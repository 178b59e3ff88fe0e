#include "LiveEngines.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "PyEngineListener.h"
#include "PyOrvanta.h"

namespace {

// The engines being destroyed on threads of their own.
struct DetachedDestructions {
    std::mutex mutex;
    std::condition_variable finished;
    int count = 0;
};

DetachedDestructions& Detached() {
    static DetachedDestructions detached;
    return detached;
}

} // namespace

std::set<PyOrvanta*>& LiveEngines::Engines() {
    static std::set<PyOrvanta*> engines;
    return engines;
}

void LiveEngines::Add(PyOrvanta* engine) {
    Engines().insert(engine);
}

void LiveEngines::Remove(PyOrvanta* engine) {
    Engines().erase(engine);
}

void LiveEngines::ShutDownAtExit() {
    py::module_::import("atexit").attr("register")(py::cpp_function(&LiveEngines::ShutDownAll));
}

void LiveEngines::DestroyDetached(std::unique_ptr<Zendrix::Orvanta> engine, std::vector<std::thread> interruptedCalls,
                                  py::object listener) {
    DetachedDestructions& detached = Detached();
    {
        const std::lock_guard<std::mutex> lock(detached.mutex);
        ++detached.count;
    }
    // What the thread destroys; the listener reference changes threads without a count change, which needs no
    // interpreter lock.
    struct Destruction {
        std::unique_ptr<Zendrix::Orvanta> engine;
        std::vector<std::thread> interruptedCalls;
        PyObject* listener;
    };
    auto destruction = std::make_unique<Destruction>(
        Destruction{std::move(engine), std::move(interruptedCalls), listener.release().ptr()});
    try {
        std::thread([&detached, state = destruction.get()] {
            const std::unique_ptr<Destruction> owned(state);
            PyOrvanta::Destroy(std::move(owned->engine), std::move(owned->interruptedCalls));
            if (owned->listener != nullptr && !PyEngineListener::InterpreterFinalizing()) {
                const py::gil_scoped_acquire gil;
                Py_DECREF(owned->listener);
            }
            {
                const std::lock_guard<std::mutex> lock(detached.mutex);
                --detached.count;
            }
            detached.finished.notify_all();
        }).detach();
        (void)destruction.release(); // the thread owns it now
    } catch (const std::system_error&) {
        // No thread to be had: the engine keeps running with its listener alive, which is safe, where destroying
        // it here would wait for this very handler.
        for (std::thread& call : destruction->interruptedCalls) {
            call.detach();
        }
        (void)destruction->engine.release();
        (void)destruction.release();
        const std::lock_guard<std::mutex> lock(detached.mutex);
        --detached.count;
    }
}

void LiveEngines::ShutDownAll() {
    // Each engine is held by a reference to its Python object: while a shutdown runs with the interpreter lock
    // released, another thread may drop the program's last reference.
    std::vector<py::object> held;
    for (PyOrvanta* engine : Engines()) {
        held.push_back(py::cast(engine, py::return_value_policy::reference));
    }
    for (py::object& object : held) {
        try {
            object.cast<PyOrvanta&>().Shutdown();
        } catch (const std::exception&) {
            // The engine has logged why; the interpreter exits either way.
        }
    }
    const py::gil_scoped_release release;
    DetachedDestructions& detached = Detached();
    std::unique_lock<std::mutex> lock(detached.mutex);
    detached.finished.wait(lock, [&detached] { return detached.count == 0; });
}
