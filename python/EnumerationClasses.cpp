// The public enumerations as arithmetic Python enumerations, their values also exported into the module. Values
// are registered in a fixed order, which is the order of __members__; where two enumerations share a value name,
// the one registered later owns the module attribute.
#include "BindingTypes.h"
#include "EngineEnumerations.h"
#include "ModuleParts.h"

using namespace Zendrix;

void BindEngineOperationMode(py::module_& module) {
    py::enum_<EngineOperationMode>(module, "EngineOperationMode", py::arithmetic(),
                  "What an engine does: its operation mode.")
        .value("ACTIVE_STATIC_MONITORING", EngineOperationMode::ACTIVE_STATIC_MONITORING)
        .value("ACTIVE_DYNAMIC_MONITORING", EngineOperationMode::ACTIVE_DYNAMIC_MONITORING)
        .value("PASSIVE_DYNAMIC_MONITORING", EngineOperationMode::PASSIVE_DYNAMIC_MONITORING)
        .value("RECORD_DISSECTION", EngineOperationMode::RECORD_DISSECTION)
        .value("MESSAGE_INJECTION", EngineOperationMode::MESSAGE_INJECTION)
        .value("TYPE_INTROSPECTION", EngineOperationMode::TYPE_INTROSPECTION)
        .export_values();
}

void BindElementTypeKind(py::module_& module) {
    py::enum_<ElementTypeKind>(module, "ElementTypeKind", py::arithmetic(),
                  "The kind of an element of an introspected type.")
        .value("NONE", ElementTypeKind::NONE)
        .value("BOOLEAN", ElementTypeKind::BOOLEAN)
        .value("UINT_8", ElementTypeKind::UINT_8)
        .value("INT_16", ElementTypeKind::INT_16)
        .value("UINT_16", ElementTypeKind::UINT_16)
        .value("INT_32", ElementTypeKind::INT_32)
        .value("UINT_32", ElementTypeKind::UINT_32)
        .value("INT_64", ElementTypeKind::INT_64)
        .value("UINT_64", ElementTypeKind::UINT_64)
        .value("FLOAT_32", ElementTypeKind::FLOAT_32)
        .value("FLOAT_64", ElementTypeKind::FLOAT_64)
        .value("FLOAT_128", ElementTypeKind::FLOAT_128)
        .value("CHAR_8", ElementTypeKind::CHAR_8)
        .value("CHAR_16", ElementTypeKind::CHAR_16)
        .value("ENUMERATION", ElementTypeKind::ENUMERATION)
        .value("ALIAS", ElementTypeKind::ALIAS)
        .value("ARRAY", ElementTypeKind::ARRAY)
        .value("SEQUENCE", ElementTypeKind::SEQUENCE)
        .value("STRING", ElementTypeKind::STRING)
        .value("WSTRING", ElementTypeKind::WSTRING)
        .value("UNION", ElementTypeKind::UNION)
        .value("STRUCTURE", ElementTypeKind::STRUCTURE)
        .export_values();
}

void BindLogSeverityLevel(py::module_& module) {
    py::enum_<LogSeverityLevel>(module, "LogSeverityLevel", py::arithmetic(),
                  "The severity of a log record.")
        .value("trace", trace)
        .value("debug", debug)
        .value("info", info)
        .value("warning", warning)
        .value("error", error)
        .value("fatal", fatal)
        .export_values();
}

void BindEngineListenerEventsOptions(py::module_& module) {
    py::enum_<EngineListenerEventsOptions>(module, "EngineListenerEventsOptions", py::arithmetic(),
                  "The events of a listener mask; combine them with |.")
        .value("NONE", NONE)
        .value("ON_USER_DATA_JSON", ON_USER_DATA_JSON)
        .value("ON_USER_DATA_MAP", ON_USER_DATA_MAP)
        .value("ON_USER_DATA_AVAILABLE_NOTIFICATION", ON_USER_DATA_AVAILABLE_NOTIFICATION)
        .value("ON_DISCOVERY_DATA_JSON", ON_DISCOVERY_DATA_JSON)
        .value("ON_DISCOVERY_DATA_MAP", ON_DISCOVERY_DATA_MAP)
        .value("ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION", ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION)
        .export_values();
}

void BindOutputFormats(py::module_& module) {
    py::enum_<BooleanFormat>(module, "BooleanFormat", py::arithmetic(),
                  "How booleans are written.")
        .value("STRING", BooleanFormat::STRING)
        .value("NUMERIC", BooleanFormat::NUMERIC)
        .export_values();
    py::enum_<CharArrayFormat>(module, "CharArrayFormat", py::arithmetic(),
                  "How arrays of characters are written.")
        .value("BYTE", CharArrayFormat::BYTE)
        .value("STRING", CharArrayFormat::STRING)
        .export_values();
    py::enum_<ByteArrayFormat>(module, "ByteArrayFormat", py::arithmetic(),
                  "How arrays of bytes are written.")
        .value("ELEMENT", ByteArrayFormat::ELEMENT)
        .value("BUFFER", ByteArrayFormat::BUFFER)
        .export_values();
    py::enum_<EnumFormat>(module, "EnumFormat", py::arithmetic(),
                  "How enumeration values are written.")
        .value("VALUE", EnumFormat::VALUE)
        .value("NAME", EnumFormat::NAME)
        .value("VALUE_AND_NAME", EnumFormat::VALUE_AND_NAME)
        .export_values();
    py::enum_<JsonFieldsOrderingFormat>(module, "JsonFieldsOrderingFormat", py::arithmetic(),
                  "The order of the members of JSON objects.")
        .value("TYPE_BASED_ORDERING", JsonFieldsOrderingFormat::TYPE_BASED_ORDERING)
        .value("STANDARDIZED_UNORDERED", JsonFieldsOrderingFormat::STANDARDIZED_UNORDERED)
        .export_values();
}
