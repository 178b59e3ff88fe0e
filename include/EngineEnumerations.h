#pragma once
// Enumerations of the public interface. The numeric values are part of the interface: hosts and the Python
// module store and compare them as numbers.
#include <cstdint>

namespace Zendrix {

enum class EngineOperationMode : int32_t {
    ACTIVE_STATIC_MONITORING = 0,
    ACTIVE_DYNAMIC_MONITORING = 1,
    PASSIVE_DYNAMIC_MONITORING = 2,
    RECORD_DISSECTION = 3,
    MESSAGE_INJECTION = 4,
    TYPE_INTROSPECTION = 5,
};

enum LogSeverityLevel : int32_t { trace = 0, debug = 1, info = 2, warning = 3, error = 4, fatal = 5 };

enum class ElementTypeKind : int32_t {
    NONE = 0,
    BOOLEAN = 1,
    UINT_8 = 2,
    INT_16 = 3,
    UINT_16 = 4,
    INT_32 = 5,
    UINT_32 = 6,
    INT_64 = 7,
    UINT_64 = 8,
    FLOAT_32 = 9,
    FLOAT_64 = 10,
    FLOAT_128 = 11,
    CHAR_8 = 12,
    CHAR_16 = 13,
    ENUMERATION = 14,
    ALIAS = 15,
    ARRAY = 16,
    SEQUENCE = 17,
    STRING = 18,
    WSTRING = 19,
    UNION = 20,
    STRUCTURE = 21,
};

// A bit mask; the public operations take it as an unsigned 64-bit integer of which the low 32 bits count.
enum EngineListenerEventsOptions : int32_t {
    NONE = 0,
    ON_USER_DATA_JSON = 1,
    ON_USER_DATA_AVAILABLE_NOTIFICATION = 2,
    ON_DISCOVERY_DATA_JSON = 4,
    ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION = 8,
    ON_USER_DATA_MAP = 16,
    ON_DISCOVERY_DATA_MAP = 32,
};

enum class BooleanFormat : int32_t { STRING = 0, NUMERIC = 1 };
enum class CharArrayFormat : int32_t { STRING = 0, BYTE = 1 };
enum class ByteArrayFormat : int32_t { ELEMENT = 0, BUFFER = 1 };
enum class EnumFormat : int32_t { VALUE = 0, NAME = 1, VALUE_AND_NAME = 2 };
enum class JsonFieldsOrderingFormat : int32_t { TYPE_BASED_ORDERING = 0, STANDARDIZED_UNORDERED = 1 };

} // namespace Zendrix
