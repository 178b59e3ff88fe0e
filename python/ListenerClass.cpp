// The Python class EngineListener: an object of the class itself gets a plain engine listener whose handlers never
// enter Python; an object of a subclass gets the PyEngineListener trampoline.
#include "BindingTypes.h"
#include "EngineListener.h"
#include "ModuleParts.h"
#include "PyEngineListener.h"

using Zendrix::EngineListener;

void BindEngineListener(py::module_& module) {
    Registered<EngineListenerClass>(module, "EngineListener")
        .def(py::init<>(), "A listener; the handlers that a subclass does not override do nothing.")
        .def("OnUserDataJson", &EngineListener::OnUserDataJson, "One user-data sample as JSON text.",
             py::arg("json"), py::pos_only())
        .def("OnUserDataMap", &EngineListener::OnUserDataMap, "One user-data sample as a flat map.",
             py::arg("sampleMap"), py::pos_only())
        .def("OnUserDataAvailableNotification", &EngineListener::OnUserDataAvailableNotification,
             "A user-data sample was queued for GetNextDissectedSample.")
        .def("OnDiscoveryDataJson", &EngineListener::OnDiscoveryDataJson, "One discovery sample as JSON text.",
             py::arg("json"), py::pos_only())
        .def("OnDiscoveryDataMap", &EngineListener::OnDiscoveryDataMap, "One discovery sample as a flat map.",
             py::arg("sampleMap"), py::pos_only())
        .def("OnDiscoveryDataAvailableNotification", &EngineListener::OnDiscoveryDataAvailableNotification,
             "A discovery sample was queued for GetNextDissectedSample.");
}
