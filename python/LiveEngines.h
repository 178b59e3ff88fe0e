#pragma once
#include <set>

class PyOrvanta;

// The engine objects alive in this interpreter. At interpreter exit, before finalisation begins, every engine still
// running is shut down: its threads would otherwise call listener handlers in an interpreter that is going away.
// All functions are called with the interpreter lock held, which also guards the set.
class LiveEngines {
public:
    static void Add(PyOrvanta* engine);
    static void Remove(PyOrvanta* engine);
    // Registers the shutdown of all live engines with the interpreter's atexit hooks.
    static void ShutDownAtExit();

private:
    static void ShutDownAll();
    static std::set<PyOrvanta*>& Engines();
};
