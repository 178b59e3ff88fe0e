#include "LiveEngines.h"

#include <exception>
#include <vector>

#include "BindingTypes.h"
#include "PyOrvanta.h"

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
}
