#include "platform/types/TypeKind.h"

#include <array>
#include <utility>

namespace platform {
namespace {

constexpr std::array<std::pair<TypeKind, std::string_view>, 22> KIND_NAMES{{
    {TypeKind::NONE, "NONE"},
    {TypeKind::BOOLEAN, "BOOLEAN"},
    {TypeKind::BYTE, "BYTE"},
    {TypeKind::INT16, "INT16"},
    {TypeKind::UINT16, "UINT16"},
    {TypeKind::INT32, "INT32"},
    {TypeKind::UINT32, "UINT32"},
    {TypeKind::INT64, "INT64"},
    {TypeKind::UINT64, "UINT64"},
    {TypeKind::FLOAT32, "FLOAT32"},
    {TypeKind::FLOAT64, "FLOAT64"},
    {TypeKind::FLOAT128, "FLOAT128"},
    {TypeKind::CHAR8, "CHAR8"},
    {TypeKind::CHAR16, "CHAR16"},
    {TypeKind::ENUMERATION, "ENUMERATION"},
    {TypeKind::ALIAS, "ALIAS"},
    {TypeKind::ARRAY, "ARRAY"},
    {TypeKind::SEQUENCE, "SEQUENCE"},
    {TypeKind::STRING, "STRING"},
    {TypeKind::WSTRING, "WSTRING"},
    {TypeKind::UNION, "UNION"},
    {TypeKind::STRUCTURE, "STRUCTURE"},
}};

} // namespace

std::string_view TypeKindName(TypeKind kind) {
    for (const auto& [k, name] : KIND_NAMES) {
        if (k == kind) {
            return name;
        }
    }
    return "UNKNOWN";
}

bool IsPrimitive(TypeKind kind) {
    const auto code = static_cast<uint32_t>(kind);
    return code >= 0x4001 && code <= 0x400D;
}

} // namespace platform
