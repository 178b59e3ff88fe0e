// The record classes: a constructor without arguments and one read/write attribute per field. Items of record
// lists are copied on read, so that no Python object refers into a vector that a later assignment replaces.
#include <vector>

#include "BindingTypes.h"
#include "EndpointInfo.h"
#include "EngineConfiguration.h"
#include "FactoryConfiguration.h"
#include "LoggerConfiguration.h"
#include "ModuleParts.h"
#include "OwningTypeInfo.h"
#include "PathText.h"
#include "TypeInfo.h"

using namespace Zendrix;

namespace {

// The items of a structure as read from Python, under the name of their Python type.
struct StructureItems {
    py::list items;
};

} // namespace

namespace pybind11::detail {

template <>
struct type_caster<StructureItems> {
    PYBIND11_TYPE_CASTER(StructureItems, const_name("List[Optional[Element]]"));

    bool load(handle, bool) { return false; } // only returned, never taken

    static handle cast(const StructureItems& structure, return_value_policy, handle) {
        return structure.items.inc_ref();
    }
};

} // namespace pybind11::detail

namespace {

using ElementClass = OwningTypeInfo::ElementClass;

// An element of a structure as the Python class it was created as; it refers into the record and keeps it alive.
py::object ElementObject(Element* element, ElementClass elementClass, py::handle typeInfo) {
    constexpr auto policy = py::return_value_policy::reference_internal;
    switch (elementClass) {
    case ElementClass::Structure:
        return py::cast(static_cast<StructureElement*>(element), policy, typeInfo);
    case ElementClass::String:
        return py::cast(static_cast<StringElement*>(element), policy, typeInfo);
    case ElementClass::Union:
        return py::cast(static_cast<UnionElement*>(element), policy, typeInfo);
    case ElementClass::Enum:
        return py::cast(static_cast<EnumElement*>(element), policy, typeInfo);
    case ElementClass::Collection:
        return py::cast(static_cast<CollectionElement*>(element), policy, typeInfo);
    case ElementClass::Element:
        break;
    }
    return py::cast(element, policy, typeInfo);
}

// The element record behind a Python element object, with the class of that object.
std::pair<const Element*, ElementClass> ElementOf(py::handle item) {
    if (item.is_none()) {
        return {nullptr, ElementClass::Element};
    }
    if (py::isinstance<StructureElement>(item)) {
        return {&item.cast<const StructureElement&>(), ElementClass::Structure};
    }
    if (py::isinstance<StringElement>(item)) {
        return {&item.cast<const StringElement&>(), ElementClass::String};
    }
    if (py::isinstance<UnionElement>(item)) {
        return {&item.cast<const UnionElement&>(), ElementClass::Union};
    }
    if (py::isinstance<EnumElement>(item)) {
        return {&item.cast<const EnumElement&>(), ElementClass::Enum};
    }
    if (py::isinstance<CollectionElement>(item)) {
        return {&item.cast<const CollectionElement&>(), ElementClass::Collection};
    }
    if (py::isinstance<Element>(item)) {
        return {&item.cast<const Element&>(), ElementClass::Element};
    }
    throw py::type_error("structure items must be Element objects or None, not " +
                         std::string(py::str(py::type::handle_of(item).attr("__name__"))));
}

StructureItems ReadStructure(py::object self) {
    const auto& info = self.cast<const OwningTypeInfo&>();
    py::list items;
    for (size_t i = 0; i < info.structure.size(); ++i) {
        Element* element = info.structure[i];
        items.append(element == nullptr ? py::none() : ElementObject(element, info.ClassAt(i), self));
    }
    return StructureItems{items};
}

void AssignStructure(OwningTypeInfo& info, const py::sequence& items) {
    if (py::isinstance<py::str>(items) || py::isinstance<py::bytes>(items)) {
        throw py::type_error("structure takes a sequence of Element objects, not a str or bytes");
    }
    std::vector<std::pair<const Element*, ElementClass>> elements;
    elements.reserve(items.size());
    for (py::handle item : items) {
        elements.push_back(ElementOf(item));
    }
    info.ReplaceStructure(elements);
}

} // namespace

void BindTypeRecords(py::module_& module) {
    Registered<ElementRecordClass>(module, "Element")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("name", &Element::name)
        .def_readwrite("fullName", &Element::fullName)
        .def_readwrite("id", &Element::id)
        .def_readwrite("isKey", &Element::isKey)
        .def_readwrite("isMetadata", &Element::isMetadata)
        .def_readwrite("isOptional", &Element::isOptional)
        .def_readwrite("level", &Element::level)
        .def_readwrite("memoryByteSize", &Element::memoryByteSize)
        .def_readwrite("nestedIds", &Element::nestedIds)
        .def_readwrite("nestedName", &Element::nestedName)
        .def_readwrite("networkByteSize", &Element::networkByteSize)
        .def_readwrite("sequenceNotation", &Element::sequenceNotation)
        .def_readwrite("typeKind", &Element::typeKind)
        .def_readwrite("typeKindName", &Element::typeKindName)
        .def_readwrite("unionLabels", &Element::unionLabels)
        .def_readwrite("userComment", &Element::userComment)
        .def_readwrite("min", &Element::min)
        .def_readwrite("max", &Element::max)
        .def_readwrite("defaultValue", &Element::defaultValue)
        .def_readwrite("unit", &Element::unit)
        .def_property(
            "unionMembersInfo", [](const Element& e) { return e.unionMembersInfo; },
            [](Element& e, std::vector<UnionMemberInfo> members) { e.unionMembersInfo = std::move(members); });

    Registered<StructureElementClass>(module, "StructureElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("dataTypeName", &StructureElement::dataTypeName)
        .def_readwrite("parentDataTypeName", &StructureElement::parentDataTypeName);
    Registered<StringElementClass>(module, "StringElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("length", &StringElement::length);
    Registered<UnionElementClass>(module, "UnionElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("length", &UnionElement::length)
        .def_readwrite("dataTypeName", &UnionElement::dataTypeName);
    Registered<EnumElementClass>(module, "EnumElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_property(
            "enumMembers", [](const EnumElement& e) { return e.enumMembers; },
            [](EnumElement& e, std::vector<Enumerator> members) { e.enumMembers = std::move(members); })
        .def_readwrite("dataTypeName", &EnumElement::dataTypeName);
    Registered<CollectionElementClass>(module, "CollectionElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("length", &CollectionElement::length)
        .def_readwrite("contentTypeKind", &CollectionElement::contentTypeKind)
        .def_readwrite("contentTypeKindName", &CollectionElement::contentTypeKindName);

    Registered<TypeBasicInfoClass>(module, "TypeBasicInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("name", &TypeBasicInfo::name)
        .def_readwrite("fullName", &TypeBasicInfo::fullName)
        .def_readwrite("isNested", &TypeBasicInfo::isNested);
    Registered<TypeInfoClass>(module, "TypeInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("byteSize", &OwningTypeInfo::byteSize)
        .def_readwrite("elementsCount", &OwningTypeInfo::elementsCount)
        .def_property("structure", &ReadStructure, &AssignStructure);
}

void BindVectorStr(py::module_& module) {
    py::bind_vector<std::vector<std::string>>(module, "VectorStr",
                                              "A list of str; one read from a record changes that record.")
        // Such lists hold file names too (ddsConfigurationFilesPath).
        .def(
            "append", [](std::vector<std::string>& items, const PathText& path) { items.push_back(path.text); },
            "Add a path to the end of the list", py::arg("x"));
}

void BindEngineConfiguration(py::module_& module) {
    Registered<EngineConfigurationClass>(module, "EngineConfiguration")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("engineOperationMode", &EngineConfiguration::engineOperationMode)
        .def_readwrite("threadPoolSize", &EngineConfiguration::threadPoolSize)
        .def_readwrite("ddsConfigurationFilesPath", &EngineConfiguration::ddsConfigurationFilesPath)
        .def_readwrite("monitoredInterfaceName", &EngineConfiguration::monitoredInterfaceName)
        .def_readwrite("domainId", &EngineConfiguration::domainId)
        .def_readwrite("domainParticipantName", &EngineConfiguration::domainParticipantName)
        .def_readwrite("enableJsonOutput", &EngineConfiguration::enableJsonOutput)
        .def_readwrite("jsonFieldsOrderingFormat", &EngineConfiguration::jsonFieldsOrderingFormat)
        .def_readwrite("enableMapOutput", &EngineConfiguration::enableMapOutput)
        .def_readwrite("enableCSVOutput", &EngineConfiguration::enableCSVOutput)
        .def_property(
            "CSVOutputPath", [](const EngineConfiguration& c) { return c.CSVOutputPath; },
            [](EngineConfiguration& c, const PathText& path) { c.CSVOutputPath = path.text; })
        .def_readwrite("enableQuarnOutput", &EngineConfiguration::enableQuarnOutput)
        .def_readwrite("booleanOutputFormat", &EngineConfiguration::booleanOutputFormat)
        .def_readwrite("charArrayOutputFormat", &EngineConfiguration::charArrayOutputFormat)
        .def_readwrite("byteArrayOutputFormat", &EngineConfiguration::byteArrayOutputFormat)
        .def_readwrite("enumOutputFormat", &EngineConfiguration::enumOutputFormat)
        .def_readwrite("parseROS2Constants", &EngineConfiguration::parseROS2Constants);
}

void BindUnionMemberInfo(py::module_& module) {
    Registered<UnionMemberInfoClass>(module, "UnionMemberInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("name", &UnionMemberInfo::name)
        .def_readwrite("label", &UnionMemberInfo::label)
        .def_readwrite("id", &UnionMemberInfo::id)
        .def_readwrite("contentTypeKind", &UnionMemberInfo::contentTypeKind)
        .def_readwrite("contentTypeKindName", &UnionMemberInfo::contentTypeKindName)
        .def_readwrite("userComment", &UnionMemberInfo::userComment);
}

void BindEndpointAndFactoryRecords(py::module_& module) {
    Registered<EndpointInfoClass>(module, "EndpointInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("entityName", &EndpointInfo::entityName)
        .def_readwrite("parentName", &EndpointInfo::parentName)
        .def_readwrite("entityFullName", &EndpointInfo::entityFullName)
        .def_readwrite("topicName", &EndpointInfo::topicName)
        .def_readwrite("typeName", &EndpointInfo::typeName)
        .def_readwrite("GUID", &EndpointInfo::GUID);
    Registered<WriterInfoClass>(module, "WriterInfo").def(py::init<>(), "An empty record.");
    Registered<ReaderInfoClass>(module, "ReaderInfo").def(py::init<>(), "An empty record.");
    Registered<EnumeratorClass>(module, "Enumerator")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("value", &Enumerator::value)
        .def_readwrite("name", &Enumerator::name)
        .def_readwrite("userComment", &Enumerator::userComment)
        .def_readwrite("isDefault", &Enumerator::isDefault);
    Registered<FactoryConfigurationClass>(module, "FactoryConfiguration")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("loggerConfiguration", &FactoryConfiguration::loggerConfiguration);
    Registered<LoggerConfigurationClass>(module, "LoggerConfiguration")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("verbosity", &LoggerConfiguration::verbosity)
        .def_readwrite("maxFiles", &LoggerConfiguration::maxFiles)
        .def_readwrite("maxFileSize", &LoggerConfiguration::maxFileSize)
        .def_property(
            "path", [](const LoggerConfiguration& c) { return c.path; },
            [](LoggerConfiguration& c, const PathText& path) { c.path = path.text; });
}
