#pragma once
// Registration of the module's classes and enumerations, one function per group, called by the module definition
// in the order that decides which exported enumeration value wins a shared name.
#include "BindingTypes.h"

void BindOrvanta(py::module_& module);
void BindTypeRecords(py::module_& module);
void BindVectorStr(py::module_& module);
void BindEngineConfiguration(py::module_& module);
void BindEngineOperationMode(py::module_& module);
void BindUnionMemberInfo(py::module_& module);
void BindElementTypeKind(py::module_& module);
void BindEndpointAndFactoryRecords(py::module_& module);
void BindLogSeverityLevel(py::module_& module);
void BindEngineListener(py::module_& module);
void BindEngineListenerEventsOptions(py::module_& module);
void BindDissectedSampleInterface(py::module_& module);
void BindOutputFormats(py::module_& module);
