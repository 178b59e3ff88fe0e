#include "PyOrvanta.h"

#include <chrono>
#include <exception>
#include <future>
#include <utility>
#include <vector>

#include "LiveEngines.h"
#include "PyEngineListener.h"

namespace {

// How long the main thread waits for a blocking call between two runs of the signal handlers.
constexpr std::chrono::milliseconds kSignalCheckSlice(20);

bool OnMainThread() {
    return py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>() ==
           PyThread_get_thread_ident();
}

} // namespace

PyOrvanta::PyOrvanta() : m_engine(std::make_unique<Zendrix::Orvanta>()) {
    LiveEngines::Add(this);
}

PyOrvanta::~PyOrvanta() {
    LiveEngines::Remove(this);
    if (PyEngineListener::IsHandlerThread()) {
        LiveEngines::DestroyDetached(std::move(m_engine), TakeInterruptedCalls(), std::move(m_boundListener));
    } else {
        std::vector<std::thread> calls = TakeInterruptedCalls();
        py::gil_scoped_release release;
        Destroy(std::move(m_engine), std::move(calls));
    }
    // A listener still kept goes after the engine, with the lock held again.
}

void PyOrvanta::Destroy(std::unique_ptr<Zendrix::Orvanta> engine, std::vector<std::thread> interruptedCalls) {
    try {
        engine->Shutdown();
    } catch (const std::exception&) {
        // The engine has logged why; its destruction below releases what is left.
    }
    for (std::thread& call : interruptedCalls) {
        call.join();
    }
    engine.reset();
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
    std::vector<std::thread> calls = TakeInterruptedCalls();
    py::gil_scoped_release release;
    for (std::thread& call : calls) {
        call.join();
    }
}

void PyOrvanta::DissectRecordingFile(const std::string& path, bool blocking) {
    if (!blocking) {
        py::gil_scoped_release release;
        m_engine->DissectRecordingFile(path, false);
        return;
    }
    CallInterruptibly([path](Zendrix::Orvanta& engine) { engine.DissectRecordingFile(path, true); });
}

std::vector<std::thread> PyOrvanta::TakeInterruptedCalls() {
    std::vector<std::thread> threads;
    for (InterruptedCall& call : m_interruptedCalls) {
        threads.push_back(std::move(call.thread));
    }
    m_interruptedCalls.clear();
    return threads;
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

void PyOrvanta::CallInterruptibly(std::function<void(Zendrix::Orvanta&)> engineCall) {
    if (!OnMainThread()) {
        py::gil_scoped_release release;
        engineCall(*m_engine);
        return;
    }
    std::erase_if(m_interruptedCalls, [](InterruptedCall& call) {
        if (call.done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return false;
        }
        call.thread.join();
        return true;
    });
    // The call owns its arguments: after an interruption it outlives this frame.
    std::packaged_task<void()> task([engine = m_engine.get(), call = std::move(engineCall)] { call(*engine); });
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    for (;;) {
        bool finished = false;
        {
            py::gil_scoped_release release;
            finished = done.wait_for(kSignalCheckSlice) == std::future_status::ready;
        }
        if (finished) {
            break;
        }
        if (PyErr_CheckSignals() != 0) {
            m_interruptedCalls.push_back(InterruptedCall{std::move(worker), std::move(done)});
            throw py::error_already_set();
        }
    }
    worker.join();
    done.get();
}
