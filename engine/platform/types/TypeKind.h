#pragma once
// Kinds of dynamic types. The numeric codes are shared with the engine, which stores and compares them as numbers.
#include <cstdint>
#include <string_view>

namespace platform {

enum class TypeKind : uint32_t {
    NONE = 0,
    BOOLEAN = 0x4001,
    BYTE = 0x4002, // also UINT8
    INT16 = 0x4003,
    UINT16 = 0x4004,
    INT32 = 0x4005,
    UINT32 = 0x4006,
    INT64 = 0x4007,
    UINT64 = 0x4008,
    FLOAT32 = 0x4009,
    FLOAT64 = 0x400A,
    FLOAT128 = 0x400B,
    CHAR8 = 0x400C,
    CHAR16 = 0x400D,
    ENUMERATION = 0x8001,
    ALIAS = 0x8003,
    ARRAY = 0x8204,
    SEQUENCE = 0x8205,
    STRING = 0x8206,
    WSTRING = 0x8208,
    UNION = 0x8108,
    STRUCTURE = 0x8109,
};

// The bound of unbounded strings, wide strings and sequences.
inline constexpr uint32_t UNBOUNDED = 2147483647u;

// Upper-case kind name ("INT32", "STRUCTURE"); "UNKNOWN" for a code outside the table.
std::string_view TypeKindName(TypeKind kind);

bool IsPrimitive(TypeKind kind);

} // namespace platform
