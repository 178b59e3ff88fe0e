// The Python class Orvanta. Every call but the constructor runs the engine operation with the interpreter lock
// released; arguments are converted before and results after, with the lock held.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BindingTypes.h"
#include "DissectedSampleInterface.h"
#include "ModuleParts.h"
#include "OwningTypeInfo.h"
#include "PyOrvanta.h"

using Zendrix::Orvanta;

void BindOrvanta(py::module_& module) {
    using Release = py::call_guard<py::gil_scoped_release>;
    py::class_<PyOrvanta>(module, "Orvanta")
        .def(py::init<>())
        .def("Run", [](PyOrvanta& self) { self.Engine().Run(); }, Release())
        .def(
            "Init",
            [](PyOrvanta& self, const std::string& path, const std::string& name) { self.Engine().Init(path, name); },
            "Init Engine", py::arg("configurationFilePath"), py::arg("engineConfigurationName") = std::string(),
            Release())
        .def(
            "Init",
            [](PyOrvanta& self, const Zendrix::EngineConfiguration& configuration) {
                self.Engine().Init(configuration);
            },
            "Init Engine", Release())
        .def(
            "IntrospectType",
            // The record takes the elements at once, so that they are freed with the Python object.
            [](PyOrvanta& self, const std::string& typeName) {
                return std::make_unique<OwningTypeInfo>(self.Engine().IntrospectType(typeName));
            },
            "IntrospectType", Release())
        // A plain function attribute: callable on the class; through an object the object is an extra argument.
        .def("GetTopicNameToTypeNameMap", &Orvanta::GetTopicNameToTypeNameMap, "GetTopicNameToTypeNameMap",
             Release())
        .def("GetWritersInfo", [](PyOrvanta& self) { return self.Engine().GetWritersInfo(); }, Release())
        .def("GetReadersInfo", [](PyOrvanta& self) { return self.Engine().GetReadersInfo(); }, Release())
        .def("GetTypesBasicInfo", [](PyOrvanta& self) { return self.Engine().GetTypesBasicInfo(); }, Release())
        .def_static("SetFactoryConfiguration",
                    py::overload_cast<const Zendrix::FactoryConfiguration&>(&Orvanta::SetFactoryConfiguration),
                    "SetFactoryConfiguration", Release())
        .def_static("SetFactoryConfiguration",
                    py::overload_cast<const std::string&>(&Orvanta::SetFactoryConfiguration),
                    "SetFactoryConfiguration", Release())
        .def(
            "InjectMessage",
            [](PyOrvanta& self, const std::string& dataWriterName, const std::string& json, bool blocking,
               bool validateUnusedFields) {
                self.Engine().InjectMessage(dataWriterName, json, blocking, validateUnusedFields);
            },
            "Inject message with Json string", py::arg("dataWriterName"), py::arg(""), py::arg("blocking") = true,
            py::arg("validateUnusedFields") = true, Release())
        .def(
            "InjectMessage",
            [](PyOrvanta& self, const std::string& dataWriterName,
               const std::map<std::string, std::string>& sampleMap, bool blocking, bool validateUnusedFields) {
                self.Engine().InjectMessage(dataWriterName, sampleMap, blocking, validateUnusedFields);
            },
            "Inject message with map", py::arg("dataWriterName"), py::arg("sampleMap"), py::arg("blocking") = true,
            py::arg("validateUnusedFields") = true, Release())
        // These three keep the bound Python listener, so they release the lock themselves.
        .def("BindListener", &PyOrvanta::BindListener)
        .def("UnbindListener", &PyOrvanta::UnbindListener)
        .def("Shutdown", &PyOrvanta::Shutdown)
        .def(
            "DissectRecordingFile",
            [](PyOrvanta& self, const std::string& path, bool blocking) {
                self.Engine().DissectRecordingFile(path, blocking);
            },
            py::arg("recordFilePath"), py::arg("blocking") = true, Release())
        .def("SetQueuedMessageKind", &PyOrvanta::SetQueuedMessageKind)
        .def("GetNextDissectedSample", [](PyOrvanta& self) { return self.Engine().GetNextDissectedSample(); },
             Release())
        .def_static("FinalizeFactory", &Orvanta::FinalizeFactory, Release())
        .def_static("Version", &Orvanta::Version, Release())
        .def_static("GetAvailableNetworkAdaptersList", &Orvanta::GetAvailableNetworkAdaptersList, Release())
        .def("GetDiscoveredWritersInfo", [](PyOrvanta& self) { return self.Engine().GetDiscoveredWritersInfo(); },
             Release())
        .def(
            "AddWriterDiscoveryData",
            [](PyOrvanta& self, const std::string& writerGuid, const std::string& topicName,
               const std::string& typeName) { self.Engine().AddWriterDiscoveryData(writerGuid, topicName, typeName); },
            py::arg("writerGuid"), py::arg("topicName"), py::arg("typeName"), Release());
}
