// The Python class EngineListener: an object of the class itself gets a plain engine listener whose handlers never
// enter Python; an object of a subclass gets the PyEngineListener trampoline.
#include "BindingTypes.h"
#include "EngineListener.h"
#include "ModuleParts.h"
#include "PyEngineListener.h"

using Zendrix::EngineListener;

void BindEngineListener(py::module_& module) {
    py::class_<EngineListener, PyEngineListener>(module, "EngineListener")
        .def(py::init<>())
        .def("OnUserDataJson", &EngineListener::OnUserDataJson)
        .def("OnUserDataMap", &EngineListener::OnUserDataMap)
        .def("OnUserDataAvailableNotification", &EngineListener::OnUserDataAvailableNotification)
        .def("OnDiscoveryDataJson", &EngineListener::OnDiscoveryDataJson)
        .def("OnDiscoveryDataMap", &EngineListener::OnDiscoveryDataMap)
        .def("OnDiscoveryDataAvailableNotification", &EngineListener::OnDiscoveryDataAvailableNotification);
}
