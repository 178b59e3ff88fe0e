#pragma once
// Read access to one value inside a DynamicData: the value itself, a structure member, a collection element or a
// union case. A view is two pointers; it stays valid while the DynamicData it looks into lives and keeps its shape
// (no resize of an enclosing sequence, no change of an enclosing union's case).
#include "platform/data/DataValue.h"
#include "platform/types/DynamicType.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct DataNode;

class DataView {
public:
    // member: the name of the structure member the value was reached through, for error messages (may be null).
    explicit DataView(const DataNode& node, const std::string* member = nullptr) : m_node(&node), m_member(member) {}

    const DynamicType& Type() const; // alias-resolved
    TypeKind Kind() const;           // alias-resolved, never ALIAS

    // Structure: all members, base members first. Array: product of the dimensions (row-major). Sequence: its
    // length. Union: 1 when a case is selected, else 0. Others: 0.
    uint32_t MemberCount() const;
    // Alias-resolved kind of member or element `index` (1-based), or of the structure member or union case `name`.
    TypeKind MemberKind(uint32_t index) const;
    TypeKind MemberKind(std::string_view name) const;
    // Structure: the member is known and, when optional, set. Collection: 1 <= index <= MemberCount(). Union, by
    // name: the case is the selected one.
    bool MemberExists(uint32_t index) const;
    bool MemberExists(std::string_view name) const;

    // Value of a primitive, enumeration, string or wide-string member or element; by name also the selected union
    // case. Throws when the kind does not match T, the index or name is unknown, an optional member is unset, or a
    // union case is not selected.
    template <DataValue T> T Get(uint32_t index) const;
    template <DataValue T> T Get(std::string_view name) const;
    // Value of this value itself (a primitive, enumeration or text value, such as a loaned union case).
    template <DataValue T> T As() const;

    // Elements of an array or sequence of primitives or enumerations (enumerations as int32_t), contiguous.
    template <PrimitiveValue T> std::span<const T> PrimitiveElements() const;

    // View of a non-primitive member or element (string, wide string, structure, union, array, sequence) or the
    // selected case by name. An unset optional member shows its default and stays unset.
    DataView Loan(uint32_t index) const;
    DataView Loan(std::string_view name) const;

    // Union. The discriminator keeps the value assigned or received; DiscriminatorValue promotes it to 32 bits
    // signed (boolean 0/1, characters and octets by code, enumerations by ordinal) and throws when none was set.
    bool HasDiscriminator() const;
    std::optional<int64_t> Discriminator() const;
    int32_t DiscriminatorValue() const;
    const UnionMember* SelectedMember() const; // null when no case is selected
    DataView LoanSelected() const;             // throws when no case is selected

    // Deep comparison: same type after alias resolution and bitwise-equal values, presence and selection.
    friend bool operator==(const DataView& a, const DataView& b);

protected:
    friend class DataRef;
    friend class DynamicData;
    const DataNode& Node() const { return *m_node; }
    const std::string* Member() const { return m_member; }

private:
    const DataNode* m_node;
    const std::string* m_member;
};

} // namespace platform
