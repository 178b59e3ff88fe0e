#pragma once
// A sample of a dynamic type, owning its values.
//
// Storage. A DynamicData holds its type (shared, immutable) and a tree of DataNode values. Each node points to its
// alias-resolved type (owned through the root's TypePtr) and has a byte buffer (16 bytes inline, larger on the heap)
// and a vector of child nodes:
//   primitive, enumeration        value in the bytes (enumerations as int32_t ordinals)
//   string / wide string          UTF-8 bytes / UTF-16 code units in the bytes, no terminator
//   structure                     one byte block for every primitive and enumeration member, base members first,
//                                 at offsets the type computes once (MemberSlot), plus one presence byte per
//                                 optional member; one child per other member (texts, aggregates), also for unset
//                                 optional ones, which hold their default
//   array / sequence of primitives or enumerations   elements contiguous in the bytes (PrimitiveElements)
//   array / sequence of anything else                one child per element
//   union                         discriminator state in the bytes; one child, the selected case, or none
// So decoding a sample allocates per text longer than 16 bytes and per aggregate, never per primitive member, and
// index access is a table look-up; only the by-name accessors search names (binary search on the type).
//
// Views (DataView, DataRef) stand in for the platform loans: they point into the tree and do not own it.
#include "platform/data/DataNode.h"
#include "platform/data/DataRef.h"

namespace platform {

class DynamicData : private DataRef {
public:
    // The default value of `type`: numbers 0, false, '\0', empty texts, enumerations their first enumerator,
    // sequences empty, arrays of defaults, optional members unset, unions without discriminator nor case.
    explicit DynamicData(TypePtr type);
    // A copy of the value a view shows, as a DynamicData of that value's type.
    explicit DynamicData(const DataView& value);
    DynamicData(const DynamicData& other);
    DynamicData(DynamicData&& other) noexcept;
    DynamicData& operator=(const DynamicData& other);
    DynamicData& operator=(DynamicData&& other) noexcept;
    ~DynamicData() = default;

    // The type as given at construction (may be an alias); Type() is alias-resolved.
    const TypePtr& DeclaredType() const { return m_type; }

    DataView View() const { return DataView(m_root); }
    DataRef Ref() { return DataRef(m_root); }

    using DataView::Type;
    using DataView::Kind;
    using DataView::MemberCount;
    using DataView::MemberKind;
    using DataView::MemberExists;
    using DataView::Get;
    using DataView::As;
    using DataView::PrimitiveElements;
    using DataView::Loan;
    using DataView::HasDiscriminator;
    using DataView::Discriminator;
    using DataView::DiscriminatorValue;
    using DataView::SelectedMember;
    using DataView::LoanSelected;

    using DataRef::Set;
    using DataRef::Assign;
    using DataRef::SetData;
    using DataRef::AssignData;
    using DataRef::LoanForWrite;
    using DataRef::LoanSelectedForWrite;
    using DataRef::SetDiscriminator;
    using DataRef::ClearOptional;
    using DataRef::ClearAllMembers;
    using DataRef::MutablePrimitiveElements;
    using DataRef::ResizeSequence;
    using DataRef::AssignPrimitives;
    using DataRef::AssignPrimitiveBytes;

    friend bool operator==(const DynamicData& a, const DynamicData& b) { return a.View() == b.View(); }

private:
    TypePtr m_type;
    DataNode m_root;
};

} // namespace platform
