/*
 * Builds a small family of types that nest into one large struct covering primitives, strings,
 * collections, a union, inheritance and optionals. The smaller builders are called wherever their
 * type is needed, and no file-scope objects are kept, so static initialization order doesn't
 * matter. No extensibility is passed, so the defaults of the Make functions apply.
 */
#include "support/platform/SampleTypes.h"

namespace test_types {

using namespace platform;

TypePtr Long() { return MakePrimitive(TypeKind::INT32); }

TypePtr Color() { return MakeEnum("rich::Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}); }

TypePtr Point() { return MakeStruct("rich::Point", nullptr, {{"x", Long()}, {"y", Long()}}); }

// Discriminators 2 and 3 share q, and a negative label is covered by -4. A value without a label,
// such as 9, selects where.
TypePtr Shape() {
    return MakeUnion("rich::Shape", Long(),
                     {{"p", Long(), {1}},
                      {"q", MakePrimitive(TypeKind::FLOAT64), {2, 3}},
                      {"label", MakeString(8), {-4}},
                      {"where", Point(), {}, true}});
}

TypePtr Base() { return MakeStruct("rich::Base", nullptr, {{.name = "id", .type = Long(), .isKey = true}}); }

// Base() goes in as the base struct, so its key member id comes before b. The after_ members are
// longs and therefore also check padding: str "abcd" takes 4 length bytes plus 5 with its NUL, so
// after_str starts 3 bytes later. The two optionals stand side by side, so after_opt is right only
// if the presence of both was handled. When adding a member, keep the order in step with the list
// in the header.
TypePtr AllTypes() {
    return MakeStruct("rich::AllTypes", Base(),
                      {
                          {"b", MakePrimitive(TypeKind::BOOLEAN)},
                          {"o", MakePrimitive(TypeKind::BYTE)},
                          {"s", MakePrimitive(TypeKind::INT16)},
                          {"us", MakePrimitive(TypeKind::UINT16)},
                          {"l", Long()},
                          {"ul", MakePrimitive(TypeKind::UINT32)},
                          {"ll", MakePrimitive(TypeKind::INT64)},
                          {"ull", MakePrimitive(TypeKind::UINT64)},
                          {"f", MakePrimitive(TypeKind::FLOAT32)},
                          {"d", MakePrimitive(TypeKind::FLOAT64)},
                          {"c", MakePrimitive(TypeKind::CHAR8)},
                          {"w", MakePrimitive(TypeKind::CHAR16)},
                          {"e", Color()},
                          {"str", MakeString(5)},
                          {"after_str", Long()},
                          {"wstr", MakeWString()},
                          {"after_wstr", Long()},
                          {"pt", Point()},
                          {"after_pt", Long()},
                          {"arr", MakeArray(Long(), {2, 3})},
                          {"after_arr", Long()},
                          {"seq", MakeSequence(Point(), 3)},
                          {"after_seq", Long()},
                          {"octets", MakeSequence(MakePrimitive(TypeKind::BYTE))},
                          {"after_octets", Long()},
                          {"u", Shape()},
                          {"after_u", Long()},
                          {.name = "opt_l", .type = Long(), .isOptional = true},
                          {.name = "opt_pt", .type = Point(), .isOptional = true},
                          {"after_opt", Long()},
                      });
}

} // namespace test_types
