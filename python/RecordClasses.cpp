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
#include "ReturnedText.h"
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
        .def_readwrite("name", &Element::name,
                       "str, default '': the member's name, without the names of the members that hold it.")
        .def_readwrite("fullName", &Element::fullName,
                       "str, default '': the element's path from the type's root, such as 'sites[i].a'.")
        .def_readwrite("id", &Element::id,
                       "int, default 0: the member's index in the structure, union or collection that holds it.")
        .def_readwrite("isKey", &Element::isKey, "bool, default False: True for a key member of a keyed type.")
        .def_readwrite("isMetadata", &Element::isMetadata,
                       "bool, default False: True for a structure, union or collection heading the elements "
                       "below it (no value of its own).")
        .def_readwrite("isOptional", &Element::isOptional, "bool, default False: True for an optional member.")
        .def_readwrite("level", &Element::level,
                       "int, default 0: the nesting depth: 1 for the type itself, 2 for its members.")
        .def_readwrite("memoryByteSize", &Element::memoryByteSize,
                       "int, default 0: the size in bytes of the value in memory.")
        .def_readwrite("nestedIds", &Element::nestedIds,
                       "list of int, default []: the ids on the element's path, outermost first, its own last (a "
                       "copy).")
        .def_readwrite("nestedName", &Element::nestedName,
                       "VectorStr, default empty: the names on the element's path, outermost first, such as "
                       "['sites', '[i]', 'a'].")
        .def_readwrite("networkByteSize", &Element::networkByteSize,
                       "int, default 0: the size in bytes of the value on the wire (CDR).")
        .def_readwrite("sequenceNotation", &Element::sequenceNotation,
                       "str, default '': the index notation of the array ('[0]') or sequence ('[i]') element it "
                       "belongs to.")
        .def_readwrite("typeKind", &Element::typeKind,
                       "ElementTypeKind, default NONE: the element's kind, which decides its class in "
                       "TypeInfo.structure.")
        .def_readwrite("typeKindName", &Element::typeKindName,
                       "str, default '': the name of typeKind, such as 'UINT_32'.")
        .def_readwrite("unionLabels", &Element::unionLabels,
                       "list of int, default []: the case labels that select this member of a union (a copy).")
        .def_readwrite("userComment", &Element::userComment,
                       "str, default '': the comment that the DDS-XML file gives the member.")
        .def_readwrite("min", &Element::min,
                       "str, default '': the member's minimum from the DDS-XML file; '' when none is given.")
        .def_readwrite("max", &Element::max,
                       "str, default '': the member's maximum from the DDS-XML file; '' when none is given.")
        .def_readwrite("defaultValue", &Element::defaultValue,
                       "str, default '': the member's default value from the DDS-XML file; '' when none is "
                       "given.")
        .def_readwrite("unit", &Element::unit,
                       "str, default '': the member's unit from the DDS-XML file; '' when none is given.")
        .def_property(
            "unionMembersInfo", [](const Element& e) { return e.unionMembersInfo; },
            [](Element& e, std::vector<UnionMemberInfo> members) { e.unionMembersInfo = std::move(members); },
            "list of UnionMemberInfo, default []: the cases of a union element (copies).");

    Registered<StructureElementClass>(module, "StructureElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("dataTypeName", &StructureElement::dataTypeName,
                       "str, default '': the name of the structure's type.")
        .def_readwrite("parentDataTypeName", &StructureElement::parentDataTypeName,
                       "str, default '': the name of the structure's base type; '' when it has none.");
    Registered<StringElementClass>(module, "StringElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("length", &StringElement::length, "int, default 0: the string's bound.");
    Registered<UnionElementClass>(module, "UnionElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("length", &UnionElement::length, "int, default 0: the number of the union's cases.")
        .def_readwrite("dataTypeName", &UnionElement::dataTypeName, "str, default '': the name of the union's type.");
    Registered<EnumElementClass>(module, "EnumElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_property(
            "enumMembers", [](const EnumElement& e) { return e.enumMembers; },
            [](EnumElement& e, std::vector<Enumerator> members) { e.enumMembers = std::move(members); },
            "list of Enumerator, default []: the enumeration's values, ascending by value (copies).")
        .def_readwrite("dataTypeName", &EnumElement::dataTypeName,
                       "str, default '': the name of the enumeration's type.");
    Registered<CollectionElementClass>(module, "CollectionElement")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("length", &CollectionElement::length,
                       "int, default 0: the element count of an array, the bound of a sequence.")
        .def_readwrite("contentTypeKind", &CollectionElement::contentTypeKind,
                       "ElementTypeKind, default NONE: the kind of the collection's items.")
        .def_readwrite("contentTypeKindName", &CollectionElement::contentTypeKindName,
                       "str, default '': the name of the kind of the collection's items.");

    Registered<TypeBasicInfoClass>(module, "TypeBasicInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("name", &TypeBasicInfo::name, "str, default '': the type's name, without its modules.")
        .def_readwrite("fullName", &TypeBasicInfo::fullName,
                       "str, default '': the type's name with its modules, joined by '::'.")
        .def_readwrite("isNested", &TypeBasicInfo::isNested,
                       "bool, default False: True for a type the DDS-XML file marks nested (nested or topLevel "
                       "attribute).");
    Registered<TypeInfoClass>(module, "TypeInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("byteSize", &OwningTypeInfo::byteSize,
                       "int, default 0: the sum of the elements' memoryByteSize.")
        .def_readwrite("elementsCount", &OwningTypeInfo::elementsCount,
                       "int, default 0: the number of elements in structure that hold a value (isMetadata "
                       "False).")
        .def_property("structure", &ReadStructure, &AssignStructure,
                      "list of Element or None, default []: the type's elements in order, each as the class "
                      "its typeKind names.");
}

void BindEngineConfiguration(py::module_& module) {
    Registered<EngineConfigurationClass>(module, "EngineConfiguration")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("engineOperationMode", &EngineConfiguration::engineOperationMode,
                       "EngineOperationMode, default ACTIVE_DYNAMIC_MONITORING: what the engine does.")
        .def_readwrite("threadPoolSize", &EngineConfiguration::threadPoolSize,
                       "int, default 1: the engine's worker threads, from 1 to 1024.")
        .def_readwrite("ddsConfigurationFilesPath", &EngineConfiguration::ddsConfigurationFilesPath,
                       "VectorStr of paths, default empty: the DDS-XML files and folders (every file below) to "
                       "load; empty loads the current directory.")
        .def_readwrite("monitoredInterfaceName", &EngineConfiguration::monitoredInterfaceName,
                       "str, default '': the network adapter to capture; PASSIVE_DYNAMIC_MONITORING needs one of "
                       "GetAvailableNetworkAdaptersList().")
        .def_readwrite("domainId", &EngineConfiguration::domainId,
                       "int, default -1: the DDS domain of the active modes, 0 to 255; -1 takes the participant "
                       "definition's.")
        .def_readwrite("domainParticipantName", &EngineConfiguration::domainParticipantName,
                       "str, default '': the participant definition of the active modes; '' takes the first one "
                       "defined.")
        .def_readwrite("enableJsonOutput", &EngineConfiguration::enableJsonOutput,
                       "bool, default False: samples carry JSON text; the monitoring modes need it or "
                       "enableMapOutput.")
        .def_readwrite("jsonFieldsOrderingFormat", &EngineConfiguration::jsonFieldsOrderingFormat,
                       "JsonFieldsOrderingFormat, default TYPE_BASED_ORDERING: the order of the members of JSON "
                       "objects.")
        .def_readwrite("enableMapOutput", &EngineConfiguration::enableMapOutput,
                       "bool, default False: samples carry a flat map; the map events and ToMap need it.")
        .def_readwrite("enableCSVOutput", &EngineConfiguration::enableCSVOutput,
                       "bool, default False: CSV rows, which Init refuses (types may be unbounded); keep False.")
        .def_property(
            "CSVOutputPath", [](const EngineConfiguration& c) { return FileSystemText(c.CSVOutputPath); },
            [](EngineConfiguration& c, const PathText& path) { c.CSVOutputPath = path.text; },
            "str (a path), default '': the folder of CSV output; '' is the current directory, which "
            "Init checks exists.")
        .def_readwrite("enableQuarnOutput", &EngineConfiguration::enableQuarnOutput,
                       "bool, default False: the fixed-layout buffer, which Init refuses (types may be "
                       "unbounded); keep False.")
        .def_readwrite("booleanOutputFormat", &EngineConfiguration::booleanOutputFormat,
                       "BooleanFormat, default NUMERIC: booleans written as numbers (NUMERIC) or as text "
                       "(STRING).")
        .def_readwrite("charArrayOutputFormat", &EngineConfiguration::charArrayOutputFormat,
                       "CharArrayFormat, default BYTE: arrays of char as one item per char, or as one string "
                       "(STRING).")
        .def_readwrite("byteArrayOutputFormat", &EngineConfiguration::byteArrayOutputFormat,
                       "ByteArrayFormat, default ELEMENT: arrays of octets as one item per octet, or as one "
                       "buffer (BUFFER).")
        .def_readwrite("enumOutputFormat", &EngineConfiguration::enumOutputFormat,
                       "EnumFormat, default VALUE: enumeration values written as number, name, or both.")
        .def_readwrite("parseROS2Constants", &EngineConfiguration::parseROS2Constants,
                       "bool, default False: list a ROS 2 type's constants (module <Type>Constants) in the "
                       "userComment of its byte members.");
}

void BindUnionMemberInfo(py::module_& module) {
    Registered<UnionMemberInfoClass>(module, "UnionMemberInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("name", &UnionMemberInfo::name, "str, default '': the case's member name.")
        .def_readwrite("label", &UnionMemberInfo::label,
                       "int, default 0: the discriminator value that selects the case.")
        .def_readwrite("id", &UnionMemberInfo::id, "int, default 0: the member id of the case.")
        .def_readwrite("contentTypeKind", &UnionMemberInfo::contentTypeKind,
                       "ElementTypeKind, default NONE: the kind of the case's member.")
        .def_readwrite("contentTypeKindName", &UnionMemberInfo::contentTypeKindName,
                       "str, default '': the name of the kind of the case's member.")
        .def_readwrite("userComment", &UnionMemberInfo::userComment,
                       "str, default '': the comment that the DDS-XML file gives the case.");
}

namespace {

// A text field of an endpoint record: names learnt from captured discovery are what others sent, so bytes of them
// that are not UTF-8 read as U+FFFD.
template <class Record>
auto ReplacedTextOf(std::string Record::*field) {
    return [field](const Record& record) { return ReplacedText(record.*field); };
}

template <class Record>
auto TextSetter(std::string Record::*field) {
    return [field](Record& record, const std::string& text) { record.*field = text; };
}

} // namespace

void BindEndpointAndFactoryRecords(py::module_& module) {
    Registered<EndpointInfoClass>(module, "EndpointInfo")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_property("entityName", ReplacedTextOf(&EndpointInfo::entityName), TextSetter(&EndpointInfo::entityName),
                      "str, default '': the data writer's or data reader's name (empty for a writer Fast DDS "
                      "discovered).")
        .def_property("parentName", ReplacedTextOf(&EndpointInfo::parentName), TextSetter(&EndpointInfo::parentName),
                      "str, default '': the name of the publisher or subscriber that holds it.")
        .def_property("entityFullName", ReplacedTextOf(&EndpointInfo::entityFullName),
                      TextSetter(&EndpointInfo::entityFullName), "str, default '': parentName, '::' and entityName.")
        .def_property("topicName", ReplacedTextOf(&EndpointInfo::topicName), TextSetter(&EndpointInfo::topicName),
                      "str, default '': the topic it writes or reads.")
        .def_property("typeName", ReplacedTextOf(&EndpointInfo::typeName), TextSetter(&EndpointInfo::typeName),
                      "str, default '': the name of the topic's type.")
        .def_property("GUID", ReplacedTextOf(&EndpointInfo::GUID), TextSetter(&EndpointInfo::GUID),
                      "str, default '': the endpoint's RTPS GUID as text, where it is known.");
    Registered<WriterInfoClass>(module, "WriterInfo").def(py::init<>(), "An empty record.");
    Registered<ReaderInfoClass>(module, "ReaderInfo").def(py::init<>(), "An empty record.");
    Registered<EnumeratorClass>(module, "Enumerator")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("value", &Enumerator::value, "int, default 0: the enumerator's number, a signed 32-bit value.")
        .def_readwrite("name", &Enumerator::name, "str, default '': the enumerator's name.")
        .def_readwrite("userComment", &Enumerator::userComment,
                       "str, default '': the comment that the DDS-XML file gives the enumerator.")
        .def_readwrite("isDefault", &Enumerator::isDefault,
                       "bool, default False: True for the enumeration's default value.");
    Registered<FactoryConfigurationClass>(module, "FactoryConfiguration")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("loggerConfiguration", &FactoryConfiguration::loggerConfiguration,
                       "LoggerConfiguration, default a new one: the process log; changes through it change this "
                       "record.");
    Registered<LoggerConfigurationClass>(module, "LoggerConfiguration")
        .def(py::init<>(), "A record with the engine's default values.")
        .def_readwrite("verbosity", &LoggerConfiguration::verbosity,
                       "LogSeverityLevel, default info: the lowest severity written to the log files.")
        .def_readwrite("maxFiles", &LoggerConfiguration::maxFiles,
                       "int, default 1: how many log files the log folder keeps; older ones are deleted.")
        .def_readwrite("maxFileSize", &LoggerConfiguration::maxFileSize,
                       "int, default 18446744073709551615 (no limit): the size in bytes at which a log file is "
                       "rotated.")
        .def_property(
            "path", [](const LoggerConfiguration& c) { return FileSystemText(c.path); },
            [](LoggerConfiguration& c, const PathText& path) { c.path = path.text; },
            "str (a path), default '': the folder of the log files, which must exist; '' is the "
            "current directory.");
}
