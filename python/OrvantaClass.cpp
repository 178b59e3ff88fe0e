// The methods of the Python class Orvanta. Every call but the constructor runs the engine operation with the
// interpreter lock released; arguments are converted before and results after, with the lock held.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BindingTypes.h"
#include "DissectedSampleInterface.h"
#include "EventMask.h"
#include "ModuleParts.h"
#include "OptionalListener.h"
#include "OwningTypeInfo.h"
#include "PathText.h"
#include "PyOrvanta.h"

using Zendrix::Orvanta;

void BindOrvanta(py::module_& module) {
    using Release = py::call_guard<py::gil_scoped_release>;
    OrvantaClass orvanta = Registered<OrvantaClass>(module, "Orvanta");
    orvanta
        .def(py::init<>(), "An engine object, not yet initialised.")
        .def("Run", [](PyOrvanta& self) { self.Engine().Run(); }, "Starts the engine after Init.", Release())
        .def(
            "Init",
            [](PyOrvanta& self, const PathText& path, const std::string& name) {
                self.Engine().Init(path.text, name);
            },
            "Init Engine", py::arg("configurationFilePath"), py::arg("engineConfigurationName") = std::string(),
            Release())
        .def(
            "Init",
            [](PyOrvanta& self, const Zendrix::EngineConfiguration& configuration) {
                self.Engine().Init(configuration);
            },
            "Init Engine", py::arg("configuration"), py::pos_only(), Release())
        .def(
            "IntrospectType",
            // The record takes the elements at once, so that they are freed with the Python object.
            [](PyOrvanta& self, const std::string& typeName) {
                return std::make_unique<OwningTypeInfo>(self.Engine().IntrospectType(typeName));
            },
            "IntrospectType", py::arg("typeName"), py::pos_only(), Release());
    // A plain function attribute: callable on the class; through an object the object is an extra argument. Made
    // as a function, not a method, so that its one parameter has a name.
    const py::cpp_function topicMap(
        [](const PathText& participantFilePath) {
            return Orvanta::GetTopicNameToTypeNameMap(participantFilePath.text);
        },
        py::name("GetTopicNameToTypeNameMap"), py::scope(orvanta), "GetTopicNameToTypeNameMap",
        py::arg("participantFilePath"), Release());
    orvanta.attr("GetTopicNameToTypeNameMap") =
        py::reinterpret_steal<py::object>(PyInstanceMethod_New(topicMap.ptr()));
    orvanta
        .def("GetWritersInfo", [](PyOrvanta& self) { return self.Engine().GetWritersInfo(); },
             "The data writers of the participant definition.", Release())
        .def("GetReadersInfo", [](PyOrvanta& self) { return self.Engine().GetReadersInfo(); },
             "The data readers of the participant definition.", Release())
        .def("GetTypesBasicInfo", [](PyOrvanta& self) { return self.Engine().GetTypesBasicInfo(); },
             "The types that the engine's DDS-XML files define.", Release())
        .def_static("SetFactoryConfiguration",
                    py::overload_cast<const Zendrix::FactoryConfiguration&>(&Orvanta::SetFactoryConfiguration),
                    "SetFactoryConfiguration", py::arg("configuration"), py::pos_only(), Release())
        .def_static(
            "SetFactoryConfiguration",
            [](const PathText& configurationFilePath) { Orvanta::SetFactoryConfiguration(configurationFilePath.text); },
            "SetFactoryConfiguration", py::arg("configurationFilePath"), py::pos_only(), Release())
        .def(
            "InjectMessage",
            [](PyOrvanta& self, const std::string& dataWriterName, const std::string& json, bool blocking,
               bool validateUnusedFields) {
                self.Engine().InjectMessage(dataWriterName, json, blocking, validateUnusedFields);
            },
            "Inject message with Json string", py::arg("dataWriterName"), py::arg("json"), py::pos_only(),
            py::arg("blocking") = true, py::arg("validateUnusedFields") = true, Release())
        .def(
            "InjectMessage",
            [](PyOrvanta& self, const std::string& dataWriterName,
               const std::map<std::string, std::string>& sampleMap, bool blocking, bool validateUnusedFields) {
                self.Engine().InjectMessage(dataWriterName, sampleMap, blocking, validateUnusedFields);
            },
            "Inject message with map", py::arg("dataWriterName"), py::arg("sampleMap"), py::arg("blocking") = true,
            py::arg("validateUnusedFields") = true, Release())
        // These keep the bound Python listener, so they release the lock themselves.
        .def(
            "BindListener",
            [](PyOrvanta& self, const OptionalListener& listener, const EventMask& mask) {
                self.BindListener(listener.listener, mask.events);
            },
            "Binds a listener (None: none) for the events of the mask, replacing the one bound before.\n\n"
            "ON_*_JSON and ON_*_MAP bits call the handlers OnUserDataJson, OnUserDataMap and their discovery "
            "counterparts (the map events need enableMapOutput); only the ON_*_AVAILABLE_NOTIFICATION bits queue "
            "samples for GetNextDissectedSample, each followed by its On*AvailableNotification handler.",
            py::arg("listener"), py::arg("events"), py::pos_only())
        .def("UnbindListener", &PyOrvanta::UnbindListener,
             "Unbinds the listener; returns once none of its handlers runs.")
        .def("Shutdown", &PyOrvanta::Shutdown,
             "Stops the engine; waits for running handlers and for an interrupted blocking dissection.")
        .def(
            "DissectRecordingFile",
            [](PyOrvanta& self, const PathText& recordFilePath, bool blocking) {
                self.DissectRecordingFile(recordFilePath.text, blocking);
            },
            "Dissects a pcap file; a blocking call returns once all its samples are delivered.\n\n"
            "Ctrl-C during a blocking call raises KeyboardInterrupt at once; the dissection goes on in the "
            "background until it is done or Shutdown stops it.",
            py::arg("recordFilePath"), py::arg("blocking") = true)
        .def(
            "SetQueuedMessageKind",
            [](PyOrvanta& self, const EventMask& mask) { self.SetQueuedMessageKind(mask.events); },
            "Unbinds the listener and queues samples for GetNextDissectedSample.\n\n"
            "Only ON_USER_DATA_AVAILABLE_NOTIFICATION and ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION queue samples "
            "(of user data and of discovery); the JSON and map bits have no effect without a listener, so a mask "
            "of those alone queues nothing.",
            py::arg("events"),
            py::pos_only())
        .def("GetNextDissectedSample", [](PyOrvanta& self) { return self.Engine().GetNextDissectedSample(); },
             "Takes the oldest queued sample; the handle IsNull when the queue is empty.", Release())
        .def_static("FinalizeFactory", &Orvanta::FinalizeFactory, "Resets the process-wide settings.", Release())
        .def_static("Version", &Orvanta::Version, "The library's version.", Release())
        .def_static("GetAvailableNetworkAdaptersList", &Orvanta::GetAvailableNetworkAdaptersList,
                    "The names of the network adapters that can be monitored.", Release())
        .def("GetDiscoveredWritersInfo", [](PyOrvanta& self) { return self.Engine().GetDiscoveredWritersInfo(); },
             "The data writers learnt from captured discovery or AddWriterDiscoveryData.", Release())
        .def(
            "AddWriterDiscoveryData",
            [](PyOrvanta& self, const std::string& writerGuid, const std::string& topicName,
               const std::string& typeName) { self.Engine().AddWriterDiscoveryData(writerGuid, topicName, typeName); },
            "Declares a data writer whose discovery was not captured.", py::arg("writerGuid"), py::arg("topicName"),
            py::arg("typeName"), Release());
}
