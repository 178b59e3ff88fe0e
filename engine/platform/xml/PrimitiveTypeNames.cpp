/*
 * Looks up the primitive kind for a type name as written in XML. A constexpr table pairs each
 * accepted spelling with its kind, several spellings sharing one, and the lookup goes through a
 * hash index built from that table. Matching is exact and case-sensitive, so "Int32" or " int32"
 * finds nothing.
 */
#include "platform/xml/PrimitiveTypeNames.h"

#include <array>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

// int8 has no kind of its own in this layer: it is carried as a byte. char32 is carried as a 32-bit integer.
constexpr std::array<std::pair<std::string_view, TypeKind>, 28> PRIMITIVES{{
    {"boolean", TypeKind::BOOLEAN},   {"byte", TypeKind::BYTE},
    {"octet", TypeKind::BYTE},        {"uint8", TypeKind::BYTE},
    {"int8", TypeKind::BYTE},         {"char8", TypeKind::CHAR8},
    {"char", TypeKind::CHAR8},        {"char16", TypeKind::CHAR16},
    {"wchar", TypeKind::CHAR16},      {"char32", TypeKind::INT32},
    {"int16", TypeKind::INT16},       {"short", TypeKind::INT16},
    {"uint16", TypeKind::UINT16},     {"unsignedShort", TypeKind::UINT16},
    {"int32", TypeKind::INT32},       {"long", TypeKind::INT32},
    {"uint32", TypeKind::UINT32},     {"unsignedLong", TypeKind::UINT32},
    {"int64", TypeKind::INT64},       {"longLong", TypeKind::INT64},
    {"uint64", TypeKind::UINT64},     {"unsignedLongLong", TypeKind::UINT64},
    {"float32", TypeKind::FLOAT32},   {"float", TypeKind::FLOAT32},
    {"float64", TypeKind::FLOAT64},   {"double", TypeKind::FLOAT64},
    {"float128", TypeKind::FLOAT128}, {"longDouble", TypeKind::FLOAT128},
}};

} // namespace

std::optional<TypeKind> PrimitiveKindByName(std::string_view name) {
    // Built on the first call and shared afterwards; the language makes that initialisation
    // thread-safe. The keys are views of string literals, so they stay valid for the whole run. A
    // spelling must appear in one row only, because the map keeps a single entry per key.
    static const std::unordered_map<std::string_view, TypeKind> byName(PRIMITIVES.begin(), PRIMITIVES.end());
    const auto found = byName.find(name);
    if (found == byName.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace platform
