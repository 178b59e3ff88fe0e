// The module entry: PYBIND11_MODULE checks the interpreter version against the one the module was built for and
// turns an exception of the definition into ImportError.
#include "BindingTypes.h"
#include "LiveEngines.h"
#include "ModuleParts.h"

namespace {

// Every class object in the fixed order, each enumeration whole at its place.
void CreateClasses(py::module_& module) {
    OrvantaClass(module, "Orvanta", "An engine: observes, decodes or injects DDS data of types read from DDS-XML.");
    ElementRecordClass(module, "Element", "One element of an introspected type.");
    StructureElementClass(module, "StructureElement", "An element of structure kind.");
    StringElementClass(module, "StringElement", "An element of string or wide-string kind.");
    UnionElementClass(module, "UnionElement", "An element of union kind.");
    EnumElementClass(module, "EnumElement", "An element of enumeration kind.");
    CollectionElementClass(module, "CollectionElement", "An element of array or sequence kind.");
    TypeBasicInfoClass(module, "TypeBasicInfo", "The name of a type that the engine's DDS-XML files define.");
    TypeInfoClass(module, "TypeInfo", "A type with the flattened list of its elements.");
    BindVectorStr(module);
    EngineConfigurationClass(module, "EngineConfiguration", "The settings of one engine, given to Init.");
    BindEngineOperationMode(module);
    UnionMemberInfoClass(module, "UnionMemberInfo", "One case of a union element.");
    BindElementTypeKind(module);
    EndpointInfoClass(module, "EndpointInfo", "A data reader or data writer and its topic.");
    WriterInfoClass(module, "WriterInfo", "A data writer, configured or discovered.");
    ReaderInfoClass(module, "ReaderInfo", "A configured data reader.");
    EnumeratorClass(module, "Enumerator", "One value of an enumeration element.");
    FactoryConfigurationClass(module, "FactoryConfiguration", "The process-wide settings, given to "
                                                              "SetFactoryConfiguration.");
    LoggerConfigurationClass(module, "LoggerConfiguration", "Where and how much the process logs.");
    BindLogSeverityLevel(module);
    EngineListenerClass(module, "EngineListener",
                        "Receives samples on the engine's threads: subclass it and override some handlers.");
    BindEngineListenerEventsOptions(module);
    DissectedSampleInterfaceClass(module, "DissectedSampleInterface", "One dissected sample taken from the queue.");
    BindOutputFormats(module);
}

} // namespace

PYBIND11_MODULE(Zendrix_Orvanta_Py, module) {
    module.doc() = "A Python binding of Zendrix.Orvanta";
    TranslateErrorsKeepingTheirText();
    CreateClasses(module);
    BindOrvanta(module);
    BindTypeRecords(module);
    BindEngineConfiguration(module);
    BindUnionMemberInfo(module);
    BindEndpointAndFactoryRecords(module);
    BindEngineListener(module);
    BindDissectedSampleInterface(module);
    // Engine threads must not call into an interpreter that is being finalised.
    LiveEngines::ShutDownAtExit();
}
