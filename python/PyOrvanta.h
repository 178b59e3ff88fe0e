#pragma once
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    // Destroys the engine (which shuts it down when the program did not) with the interpreter lock released. On a
    // thread that runs a listener handler the engine is destroyed on a thread of its own instead: its shutdown
    // waits for the handlers to return, this one among them. The bound listener is released after the engine.
    ~PyOrvanta();
    PyOrvanta(const PyOrvanta&) = delete;
    PyOrvanta& operator=(const PyOrvanta&) = delete;

    // For calls that keep no Python state; the caller releases the interpreter lock.
    Zendrix::Orvanta& Engine() { return *m_engine; }

    void BindListener(Zendrix::EngineListener* listener, uint64_t events);
    void SetQueuedMessageKind(uint64_t events);
    void UnbindListener();
    // Also waits for the interrupted calls, which the shutdown ends.
    void Shutdown();
    void DissectRecordingFile(const std::string& path, bool blocking);

    // Shuts an engine down, waits for its interrupted calls, then destroys it. Called without the interpreter lock.
    static void Destroy(std::unique_ptr<Zendrix::Orvanta> engine, std::vector<std::thread> interruptedCalls);

private:
    // Runs the engine call with the interpreter lock released and, when it succeeds, swaps listener into the kept
    // slot (the replaced object comes back in listener, for the caller to release with the lock held). The call and
    // the swap are one step among the Python threads, so the slot always holds what the engine was bound to last.
    void Rebind(const std::function<void(Zendrix::Orvanta&)>& engineCall, py::object& listener);

    // Runs an engine call that may block for long. On the main thread it runs on a thread of its own while this
    // one waits in short slices with the interpreter lock released and runs the signal handlers between them, so
    // that Ctrl-C raises KeyboardInterrupt at once; the interrupted call goes on to its end, kept in
    // m_interruptedCalls. Elsewhere no signal handler can run, and the call runs on the calling thread.
    void CallInterruptibly(std::function<void(Zendrix::Orvanta&)> engineCall);

    // The threads of the interrupted calls, taken out of this object.
    std::vector<std::thread> TakeInterruptedCalls();

    // A blocking call that Ctrl-C interrupted, going on to its end.
    struct InterruptedCall {
        std::thread thread;
        std::future<void> done;
    };

    std::unique_ptr<Zendrix::Orvanta> m_engine;
    py::object m_boundListener;
    std::mutex m_rebindMutex;
    std::vector<InterruptedCall> m_interruptedCalls; // guarded by the interpreter lock; ended ones are reaped
};
