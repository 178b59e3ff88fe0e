#pragma once
// Layer platform (engine/platform, zendrix_platform): types, data, the XCDR codec, the DDS-XML store and the live
// domain over Fast DDS. It includes nothing outside engine/platform, so its tests build without the engine.
// Naming: class data members `m_x`; the fields of plain records bare lower camel case (`QosPolicies::maxSamples`).
// A GUID is a `Guid` (sample/Guid.h): its 16 bytes in wire order, the 12-byte prefix then the entity id.
// Here: the immutable description of a DDS data type learnt at run time. A type is built bottom-up by the Make*
// builders below and shared as `TypePtr`; a type refers only to types that existed before it, so recursive types
// cannot be formed. Builders validate what they are given (duplicate names and ids, duplicate union labels, bounds,
// dimensions) and throw std::runtime_error with a message naming the type. Numbering: every "index" in this layer
// is 1-based (the n-th member as data access counts it); std::vector results are ordinary 0-based containers, and a
// "position" is a 0-based place in such a vector.
#include "platform/types/EnumMember.h"
#include "platform/types/Extensibility.h"
#include "platform/types/MemberSlot.h"
#include "platform/types/StructMember.h"
#include "platform/types/TypeKind.h"
#include "platform/types/TypePtr.h"
#include "platform/types/UnionMember.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DynamicType : public std::enable_shared_from_this<DynamicType> {
public:
    struct Construction; // builders' access token
    DynamicType(const Construction&, TypeKind kind, std::string name);
    DynamicType(const DynamicType&) = delete;
    DynamicType& operator=(const DynamicType&) = delete;
    ~DynamicType();

    TypeKind Kind() const { return m_kind; }
    // Scoped name ("rich::AllTypes") of structures, unions, enumerations and aliases; a descriptive name for the
    // others ("long", "string<10>", "sequence<rich::Point, 5>", "long[3][4]").
    const std::string& Name() const { return m_name; }
    TypePtr Pointer() const { return shared_from_this(); }

    // Aliases of aliases are refused beyond this many steps, so that nothing that follows a chain one step at a
    // time can be driven arbitrarily deep.
    static constexpr uint32_t MAX_ALIAS_CHAIN = 100;
    // Types nesting deeper than this (every alias, element, member and case counts one level) are refused: walks
    // of a type, and the release of its last reference, go one call deeper per level. The one nesting bound of the
    // system: values decoded, columns flattened and JSON given for injection are held to it too.
    static constexpr uint32_t MAX_NESTING = 256;
    // Types whose default value takes more bytes than this are refused: no DDS sample can be longer (RTPS sample
    // sizes and CDR lengths are 32-bit).
    static constexpr uint64_t MAX_DEFAULT_SIZE = UINT32_MAX;

    // Alias: the type it names (one step), and the end of the alias chain (the type itself when not an alias).
    const TypePtr& RelatedType() const;
    const DynamicType& Resolved() const { return *m_resolved; }
    TypeKind ResolvedKind() const { return m_resolved->m_kind; }

    // String, wide string, sequence: the bound, UNBOUNDED when unbounded.
    uint32_t Bound() const;
    bool IsUnbounded() const { return Bound() == UNBOUNDED; }

    // Array and sequence: the element type as declared, and for arrays the dimensions and their product.
    const TypePtr& ElementType() const;
    const std::vector<uint32_t>& Dimensions() const;
    uint32_t TotalElementCount() const;
    // Size in bytes of one element stored contiguously (primitive or enumeration elements), 0 otherwise.
    uint32_t ElementStorageSize() const { return m_elementStorageSize; }
    // Bytes a default value of the type holds in its values (arrays in full, sequences and texts empty, unions
    // without case), bookkeeping of the value tree aside. A decoder compares it with the payload before it builds
    // that default.
    uint64_t DefaultSize() const { return m_defaultSize; }

    // Structure and union.
    Extensibility GetExtensibility() const;

    // Structure: the base type (null when none), the members it declares itself, and all members with the base
    // type's members first, which is how data access numbers them.
    const TypePtr& BaseType() const;
    const std::vector<StructMember>& OwnMembers() const;
    const std::vector<StructMember>& AllMembers() const;
    uint32_t MemberCount() const; // structure: all members; union: number of cases
    const StructMember& MemberAt(uint32_t index) const; // 1-based over AllMembers()
    std::optional<uint32_t> IndexOf(std::string_view name) const; // 1-based
    std::optional<uint32_t> IndexOfId(uint32_t id) const;        // 1-based
    const MemberSlot& SlotAt(uint32_t index) const;               // 1-based, parallel to AllMembers()
    uint32_t BlockSize() const { return m_blockSize; }            // bytes of the structure's byte block
    uint32_t ChildCount() const { return m_childCount; }          // members kept as child values
    bool HasKey() const;                                           // any key member, base included

    // Union: the discriminator type as declared, the cases in declaration order, case look-up.
    const TypePtr& DiscriminatorType() const;
    const std::vector<UnionMember>& UnionMembers() const;
    std::optional<size_t> CasePositionOf(std::string_view name) const;
    std::optional<size_t> CasePositionOfId(uint32_t id) const;
    // The case a discriminator value selects: the case with that label, else the default case, else none.
    std::optional<size_t> CasePositionFor(int64_t discriminator) const;
    // A discriminator value that selects the case at `position`: its first label, or for a label-less default case
    // the smallest value that matches no label. None when no such value exists.
    std::optional<int64_t> DiscriminatorFor(size_t position) const;
    // The discriminator of a union value that was never set: the smallest label, so that the value selects a case
    // for every reader; for a union whose only case is a label-less default case, the value that selects it.
    int64_t DefaultDiscriminator() const;

    // Enumeration: enumerators in declaration order; the first one is the default value.
    const std::vector<EnumMember>& Enumerators() const;
    const EnumMember* EnumeratorByOrdinal(int32_t ordinal) const; // first declared with that ordinal, or null
    uint32_t BitBound() const;

private:
    struct Details;
    friend TypePtr MakePrimitive(TypeKind kind);
    friend TypePtr MakeString(uint32_t bound);
    friend TypePtr MakeWString(uint32_t bound);
    friend TypePtr MakeAlias(std::string scopedName, TypePtr related);
    friend TypePtr MakeArray(TypePtr element, std::vector<uint32_t> dimensions);
    friend TypePtr MakeSequence(TypePtr element, uint32_t bound);
    friend TypePtr MakeEnum(std::string scopedName, std::vector<EnumMember> enumerators, uint32_t bitBound);
    friend TypePtr MakeStruct(std::string scopedName, TypePtr base, std::vector<StructMember> members,
                              Extensibility extensibility);
    friend TypePtr MakeUnion(std::string scopedName, TypePtr discriminator, std::vector<UnionMember> members,
                             Extensibility extensibility);

    [[noreturn]] void WrongKind(std::string_view operation) const;

    TypeKind m_kind;
    std::string m_name;
    const DynamicType* m_resolved = this;
    uint32_t m_elementStorageSize = 0;
    uint32_t m_blockSize = 0;
    uint32_t m_childCount = 0;
    uint32_t m_nesting = 1; // levels of the deepest path through the type, itself included
    uint64_t m_defaultSize = 0;
    std::unique_ptr<Details> m_details;
};

// Builders. Each returns a new immutable type or throws std::runtime_error naming the type and the fault.
TypePtr MakePrimitive(TypeKind kind);
TypePtr MakeString(uint32_t bound = UNBOUNDED);
TypePtr MakeWString(uint32_t bound = UNBOUNDED);
TypePtr MakeAlias(std::string scopedName, TypePtr related);
TypePtr MakeArray(TypePtr element, std::vector<uint32_t> dimensions);
TypePtr MakeSequence(TypePtr element, uint32_t bound = UNBOUNDED);
TypePtr MakeEnum(std::string scopedName, std::vector<EnumMember> enumerators, uint32_t bitBound = 32);
TypePtr MakeStruct(std::string scopedName, TypePtr base, std::vector<StructMember> members,
                   Extensibility extensibility = Extensibility::APPENDABLE);
TypePtr MakeUnion(std::string scopedName, TypePtr discriminator, std::vector<UnionMember> members,
                  Extensibility extensibility = Extensibility::APPENDABLE);

// Maps, bitsets and bitmasks have no dynamic-type form in this layer; the DDS-XML loader refuses them with this.
// construct: "map", "bitset", ...; where: the scoped name of the type or member that uses it.
[[noreturn]] void ThrowUnsupportedConstruct(std::string_view construct, std::string_view where);

// True when both types describe the same data after alias resolution (same kinds, names, bounds, members, labels).
bool SameType(const DynamicType& a, const DynamicType& b);

// Bytes one value of a primitive or enumeration kind occupies in storage (BOOLEAN 1 ... FLOAT128 16); 0 otherwise.
uint32_t StorageSize(TypeKind kind);

} // namespace platform
