/*
 * Builds type descriptions in memory so that recorded CDR bytes can be decoded without loading a
 * type file. Small helpers make the nested types, and the sample types call them to fill their
 * member lists. CDR of a final type carries neither names nor kinds, so member order, kinds and
 * extensibility here must match what was recorded; a swapped or missing member shifts what follows
 * it.
 */
#pragma once
// Dynamic types of the payloads recorded in tests/data/cdr (ddsperf's IDL and peer/PeerTypes.idl), built as a
// DDS-XML type file would describe them.
#include "platform/types/DynamicType.h"

#include <string>
#include <vector>

namespace recorded {

using namespace platform;

inline TypePtr P(TypeKind kind) { return MakePrimitive(kind); }

// The nullptr means there is no base struct. Members given by position have only a name and type;
// designated initializers set isKey and leave the skipped fields at their defaults.
inline TypePtr KeyedSeq() {
    return MakeStruct("KeyedSeq", nullptr,
                      {{"seq", P(TypeKind::UINT32)},
                       {.name = "keyval", .type = P(TypeKind::UINT32), .isKey = true},
                       {"baggage", MakeSequence(P(TypeKind::BYTE))}},
                      Extensibility::FINAL);
}

// The array has a fixed length and so no count on the wire: 4 + 4 + 248 gives 256 bytes.
inline TypePtr Keyed256() {
    return MakeStruct("Keyed256", nullptr,
                      {{"seq", P(TypeKind::UINT32)},
                       {.name = "keyval", .type = P(TypeKind::UINT32), .isKey = true},
                       {"baggage", MakeArray(P(TypeKind::BYTE), {248})}},
                      Extensibility::FINAL);
}

// Sixteen single bytes, struct0 to structf, end at offset 16, so the 64-bit junk needs no padding.
// With seq at 24 and keyval at 28, one value takes 32 bytes.
inline TypePtr Struct16() {
    std::vector<StructMember> members;
    for (const char digit : std::string("0123456789abcdef")) {
        members.push_back({std::string("struct") + digit, P(TypeKind::BYTE)});
    }
    members.push_back({"junk", P(TypeKind::INT64)});
    members.push_back({"seq", P(TypeKind::UINT32)});
    members.push_back({.name = "keyval", .type = P(TypeKind::UINT32), .isKey = true});
    return MakeStruct("Struct16", nullptr, members, Extensibility::FINAL);
}

// Sixteen nested values of 32 bytes fill 512 bytes, and the three trailing members bring the total
// to 528. The nested members aren't marked as keys; at this level only keyval is.
inline TypePtr Struct256() {
    const TypePtr inner = Struct16();
    std::vector<StructMember> members;
    for (const char digit : std::string("0123456789abcdef")) {
        members.push_back({std::string("struct16") + digit, inner});
    }
    members.push_back({"junk", P(TypeKind::INT64)});
    members.push_back({"seq", P(TypeKind::UINT32)});
    members.push_back({.name = "keyval", .type = P(TypeKind::UINT32), .isKey = true});
    return MakeStruct("Struct256", nullptr, members, Extensibility::FINAL);
}

// The key has two members, and the string in front moves pid: hostname "ab" takes 4 length bytes
// plus 3 with its NUL, so pid starts at 8 after one byte of padding. The one-byte some_above is
// likewise padded before the count of cpu.
inline TypePtr CpuStats() {
    const TypePtr thread = MakeStruct(
        "CPUStatThread", nullptr, {{"name", MakeString()}, {"u_pct", P(TypeKind::INT32)}, {"s_pct", P(TypeKind::INT32)}},
        Extensibility::FINAL);
    return MakeStruct("CPUStats", nullptr,
                      {{.name = "hostname", .type = MakeString(), .isKey = true},
                       {.name = "pid", .type = P(TypeKind::UINT32), .isKey = true},
                       {"maxrss", P(TypeKind::FLOAT64)},
                       {"vcsw", P(TypeKind::UINT32)},
                       {"ivcsw", P(TypeKind::UINT32)},
                       {"some_above", P(TypeKind::BOOLEAN)},
                       {"cpu", MakeSequence(thread)}},
                      Extensibility::FINAL);
}

inline TypePtr Color() { return MakeEnum("peer::Color", {{"RED", 0}, {"GREEN", 1}, {"BLUE", 2}}); }

inline TypePtr Point() {
    return MakeStruct("peer::Point", nullptr, {{"x", P(TypeKind::INT32)}, {"y", P(TypeKind::INT32)}},
                      Extensibility::FINAL);
}

// The discriminator picks the branch: -5 gives negative, 1 and 2 both give text, 3 gives point.
// Any other value, such as 0, falls to otherwise, which has no labels and is flagged as the
// default.
inline TypePtr Choice() {
    return MakeUnion("peer::Choice", P(TypeKind::INT32),
                     {{"negative", P(TypeKind::INT32), {-5}},
                      {"text", MakeString(), {1, 2}},
                      {"point", Point(), {3}},
                      {"otherwise", P(TypeKind::FLOAT64), {}, true}},
                     Extensibility::FINAL);
}

// Being appendable, each value gets a 4-byte length header under XCDR2, also when nested or a
// sequence element; XCDR1 writes none.
inline TypePtr Inner() {
    return MakeStruct("peer::Inner", nullptr, {{"a", P(TypeKind::INT16)}, {"b", MakeString()}},
                      Extensibility::APPENDABLE);
}

// The one-byte sentinels need no alignment, so each sits directly after the last byte of a
// string-bearing, sequence, union or enum member. A decoder that misjudges that member's length
// reads a wrong sentinel instead of failing later and less clearly.
inline TypePtr AppendableSample() {
    return MakeStruct("peer::AppendableSample", nullptr,
                      {{.name = "id", .type = P(TypeKind::INT32), .isKey = true},
                       {"name", MakeString()},
                       {"inner", Inner()},
                       {"sentinel1", P(TypeKind::BYTE)},
                       {"inners", MakeSequence(Inner())},
                       {"sentinel2", P(TypeKind::BYTE)},
                       {"choice", Choice()},
                       {"sentinel3", P(TypeKind::BYTE)},
                       {"values", MakeArray(P(TypeKind::FLOAT64), {3})},
                       {"big", P(TypeKind::INT64)},
                       {"color", Color()},
                       {"sentinel4", P(TypeKind::BYTE)}},
                      Extensibility::APPENDABLE);
}

// Mutable members each carry their own header with an id, so an absent optional is simply left
// out. No ids are given here, which leaves their assignment to MakeStruct.
inline TypePtr MutableSample() {
    return MakeStruct("peer::MutableSample", nullptr,
                      {{.name = "id", .type = P(TypeKind::INT32), .isKey = true},
                       {.name = "maybe_long", .type = P(TypeKind::INT32), .isOptional = true},
                       {.name = "maybe_text", .type = MakeString(), .isOptional = true},
                       {"choice", Choice()},
                       {.name = "maybe_inner", .type = Inner(), .isOptional = true},
                       {"numbers", MakeSequence(P(TypeKind::INT32))},
                       {"big", P(TypeKind::UINT64)},
                       {"sentinel", P(TypeKind::BYTE)}},
                      Extensibility::MUTABLE);
}

// Optionals in a final struct still need a presence mark in the stream: a one-byte flag under
// XCDR2, a parameter header under XCDR1. The members after each one show whether an absent value
// was skipped correctly.
inline TypePtr FinalSample() {
    return MakeStruct("peer::FinalSample", nullptr,
                      {{.name = "id", .type = P(TypeKind::INT32), .isKey = true},
                       {.name = "maybe_long", .type = P(TypeKind::INT32), .isOptional = true},
                       {"text", MakeString()},
                       {.name = "maybe_double", .type = P(TypeKind::FLOAT64), .isOptional = true},
                       {"points", MakeArray(Point(), {2})},
                       {"sentinel", P(TypeKind::BYTE)}},
                      Extensibility::FINAL);
}

// The tail mixes sizes to exercise alignment. Counting from sentinel2, which follows 8-byte points
// and so is 4-aligned, letters take 1 to 3, flag 4, small 6 after a padding byte, and ratio 8.
// Under XCDR2 big follows at 12; XCDR1 aligns it to 8 and may pad first.
inline TypePtr PlainSample() {
    return MakeStruct("peer::PlainSample", nullptr,
                      {{.name = "id", .type = P(TypeKind::INT32), .isKey = true},
                       {.name = "name", .type = MakeString(), .isKey = true},
                       {"choice", Choice()},
                       {"sentinel1", P(TypeKind::BYTE)},
                       {"color", Color()},
                       {"points", MakeSequence(Point())},
                       {"sentinel2", P(TypeKind::BYTE)},
                       {"letters", MakeArray(P(TypeKind::CHAR8), {3})},
                       {"flag", P(TypeKind::BOOLEAN)},
                       {"small", P(TypeKind::UINT16)},
                       {"ratio", P(TypeKind::FLOAT32)},
                       {"big", P(TypeKind::INT64)},
                       {"sentinel3", P(TypeKind::BYTE)}},
                      Extensibility::FINAL);
}

} // namespace recorded
