#pragma once
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "BindingTypes.h"
#include "Orvanta.h"

class PyOrvanta;

// The engine objects alive in this interpreter. At interpreter exit, before finalisation begins, every engine still
// running is shut down: its threads would otherwise call listener handlers in an interpreter that is going away.
// The exit also waits for the engines being destroyed on threads of their own.
// All functions are called with the interpreter lock held, which also guards the set.
class LiveEngines {
public:
    static void Add(PyOrvanta* engine);
    static void Remove(PyOrvanta* engine);
    // Registers the shutdown of all live engines with the interpreter's atexit hooks.
    static void ShutDownAtExit();

    // Destroys an engine on a thread of its own (see PyOrvanta::Destroy), for a listener handler that drops the
    // last reference to an engine object: the shutdown waits for that handler. The engine may call listener until
    // it is destroyed, so listener is released only afterwards, with the interpreter lock.
    static void DestroyDetached(std::unique_ptr<Zendrix::Orvanta> engine, std::vector<std::thread> interruptedCalls,
                                py::object listener);

private:
    static void ShutDownAll();
    static std::set<PyOrvanta*>& Engines();
};
