#pragma once
// The module definition creates every class object first, in the fixed order that also decides which exported
// enumeration value wins a shared name; the functions below then add the methods and attributes. Signatures name a
// type by its Python class only when that class exists at the time, so no method is added before all classes are.
#include <memory>

#include "BindingTypes.h"
#include "DissectedSampleInterface.h"
#include "EndpointInfo.h"
#include "EngineConfiguration.h"
#include "EngineListener.h"
#include "FactoryConfiguration.h"
#include "LoggerConfiguration.h"
#include "OwningTypeInfo.h"
#include "PyEngineListener.h"
#include "PyOrvanta.h"
#include "TypeInfo.h"

using OrvantaClass = py::class_<PyOrvanta>;
using ElementRecordClass = py::class_<Zendrix::Element>;
using StructureElementClass = py::class_<Zendrix::StructureElement, Zendrix::Element>;
using StringElementClass = py::class_<Zendrix::StringElement, Zendrix::Element>;
using UnionElementClass = py::class_<Zendrix::UnionElement, Zendrix::Element>;
using EnumElementClass = py::class_<Zendrix::EnumElement, Zendrix::Element>;
using CollectionElementClass = py::class_<Zendrix::CollectionElement, Zendrix::Element>;
using TypeBasicInfoClass = py::class_<Zendrix::TypeBasicInfo>;
using TypeInfoClass = py::class_<OwningTypeInfo, Zendrix::TypeBasicInfo>;
using EngineConfigurationClass = py::class_<Zendrix::EngineConfiguration>;
using UnionMemberInfoClass = py::class_<Zendrix::UnionMemberInfo>;
using EndpointInfoClass = py::class_<Zendrix::EndpointInfo>;
using WriterInfoClass = py::class_<Zendrix::WriterInfo, Zendrix::EndpointInfo>;
using ReaderInfoClass = py::class_<Zendrix::ReaderInfo, Zendrix::EndpointInfo>;
using EnumeratorClass = py::class_<Zendrix::Enumerator>;
using FactoryConfigurationClass = py::class_<Zendrix::FactoryConfiguration>;
using LoggerConfigurationClass = py::class_<Zendrix::LoggerConfiguration>;
using EngineListenerClass = py::class_<Zendrix::EngineListener, PyEngineListener>;
using DissectedSampleInterfaceClass =
    py::class_<Zendrix::DissectedSampleInterface, std::shared_ptr<Zendrix::DissectedSampleInterface>>;

// The class object created under name, to add methods to.
template <class Class>
Class Registered(py::module_& module, const char* name) {
    return py::reinterpret_borrow<Class>(module.attr(name));
}

// Classes created whole at their place in the order: their methods name no class of this module.
void BindVectorStr(py::module_& module);
void BindEngineOperationMode(py::module_& module);
void BindElementTypeKind(py::module_& module);
void BindLogSeverityLevel(py::module_& module);
void BindEngineListenerEventsOptions(py::module_& module);
void BindOutputFormats(py::module_& module);

// Engine errors become the binding library's usual Python exceptions, with their text decoded so that bytes that are
// not UTF-8 (a file name given as bytes) keep their message.
void TranslateErrorsKeepingTheirText();

// Methods and attributes of the classes created before.
void BindOrvanta(py::module_& module);
void BindTypeRecords(py::module_& module);
void BindEngineConfiguration(py::module_& module);
void BindUnionMemberInfo(py::module_& module);
void BindEndpointAndFactoryRecords(py::module_& module);
void BindEngineListener(py::module_& module);
void BindDissectedSampleInterface(py::module_& module);
