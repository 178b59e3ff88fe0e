/*
 * Reads values from a node tree without changing it. A view holds a pointer to one node and, for
 * messages, the name of the member it was reached through. The Get methods find the place of a
 * value, either in the node's bytes or in a child node, and ReadValue turns it into the C++ type,
 * while the Loan methods return a further view on a child. Member and element indexes start at 1,
 * and unlike the writing side, reading neither grows a sequence nor selects a union case: a
 * missing element or an unselected case throws.
 */
#include "platform/data/DataView.h"

#include "platform/data/DataAccess.h"
#include "platform/data/DataNode.h"

#include <stdexcept>

namespace platform {

using namespace data_access;

namespace {

// Reads a primitive from `at`, but a text from the node's whole buffer, so callers pass a null
// `at` for text held in a child. The string types return a copy; the view types point into the
// node's buffer.
template <DataValue T>
T ReadValue(const DataNode& node, const std::string& what, TypeKind kind, const std::byte* at) {
    if (!Matches<T>(kind)) {
        ThrowKindMismatch("read", what, kind, KindOf<T>());
    }
    if constexpr (PrimitiveValue<T>) {
        return Load<T>(at);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        return T(reinterpret_cast<const char*>(node.bytes.Data()), node.bytes.Size());
    } else {
        // The buffer size is in bytes: 6 bytes give a text of 3 UTF-16 units.
        return T(reinterpret_cast<const char16_t*>(node.bytes.Data()), node.bytes.Size() / sizeof(char16_t));
    }
}

// Members that are not optional have no presence byte and pass at once.
void CheckPresent(const DataNode& node, const MemberSlot& slot, uint32_t index) {
    if (slot.presenceOffset != MemberSlot::NO_PRESENCE && node.bytes.Data()[slot.presenceOffset] == std::byte{0}) {
        throw std::runtime_error("Cannot read " + DescribeMember(node, index) + ": the optional member is not set");
    }
}

// Turns a 1-based index into a 0-based position. For 3 elements, 1 to 3 give 0 to 2, while 0 and 4
// throw.
uint32_t CheckedElement(const DataNode& node, const std::string* member, uint32_t index) {
    if (index == 0 || index > ElementCount(node)) {
        ThrowElementRange(node, member, index);
    }
    return index - 1;
}

uint32_t CheckedIndex(const DataNode& node, const std::string* member, std::string_view name) {
    const auto index = node.type->IndexOf(name);
    if (!index) {
        ThrowUnknownName(node, member, name);
    }
    return *index;
}

// The selected case of a union node, which must be the case called `name`.
const DataNode& SelectedCase(const DataNode& node, const std::string* member, std::string_view name) {
    const auto position = node.type->CasePositionOf(name);
    if (!position) {
        ThrowUnknownName(node, member, name);
    }
    // A name the union does not have and a case that is merely not selected are reported as
    // different errors.
    if (ReadUnion(node).selected != static_cast<int32_t>(*position)) {
        throw std::runtime_error("Case '" + std::string(name) + "' of " + Describe(node, member) +
                                 " is not selected");
    }
    return node.children.front();
}

bool EqualNodes(const DataNode& a, const DataNode& b) {
    if (!SameType(*a.type, *b.type) || !(a.bytes == b.bytes) || a.children.size() != b.children.size()) {
        return false;
    }
    for (size_t i = 0; i < a.children.size(); ++i) {
        if (!EqualNodes(a.children[i], b.children[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

const DynamicType& DataView::Type() const {
    return *m_node->type;
}

TypeKind DataView::Kind() const {
    return m_node->type->Kind();
}

// Structures report the declared members, including optional ones that are unset. A union counts 1
// when a case is selected, otherwise 0, and primitives and strings have none.
uint32_t DataView::MemberCount() const {
    switch (Kind()) {
    case TypeKind::STRUCTURE:
        return m_node->type->MemberCount();
    case TypeKind::ARRAY:
    case TypeKind::SEQUENCE:
        return ElementCount(*m_node);
    case TypeKind::UNION:
        return ReadUnion(*m_node).selected >= 0 ? 1 : 0;
    default: return 0;
    }
}

// For a structure the answer comes from the type, so it is also given for an unset optional
// member. For a collection the index must refer to an existing element, even though all elements
// share one kind.
TypeKind DataView::MemberKind(uint32_t index) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        return node.type->SlotAt(index).kind;
    }
    if (!IsCollection(Kind())) {
        ThrowNotAvailable("MemberKind by index", node, m_member);
    }
    CheckedElement(node, m_member, index);
    return node.type->ElementType()->ResolvedKind();
}

// A union answers for any of its cases by name, selected or not.
TypeKind DataView::MemberKind(std::string_view name) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        return node.type->SlotAt(CheckedIndex(node, m_member, name)).kind;
    }
    if (Kind() != TypeKind::UNION) {
        ThrowNotAvailable("MemberKind by name", node, m_member);
    }
    const auto position = node.type->CasePositionOf(name);
    if (!position) {
        ThrowUnknownName(node, m_member, name);
    }
    return node.type->UnionMembers()[*position].type->ResolvedKind();
}

// An index out of range gives false instead of an error, so this can be asked before Get or Loan.
// An optional member exists only while its presence byte is not zero.
bool DataView::MemberExists(uint32_t index) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        if (index == 0 || index > node.type->MemberCount()) {
            return false;
        }
        const MemberSlot& slot = node.type->SlotAt(index);
        return slot.presenceOffset == MemberSlot::NO_PRESENCE || node.bytes.Data()[slot.presenceOffset] != std::byte{0};
    }
    return IsCollection(Kind()) && index != 0 && index <= ElementCount(node);
}

bool DataView::MemberExists(std::string_view name) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        const auto index = node.type->IndexOf(name);
        return index && MemberExists(*index);
    }
    if (Kind() == TypeKind::UNION) {
        const int32_t selected = ReadUnion(node).selected;
        // Only the selected case exists. Unknown names and names of other cases both give false.
        return selected >= 0 && node.type->UnionMembers()[static_cast<size_t>(selected)].name == name;
    }
    return false;
}

// Kinds are checked here, before ReadValue checks them again, so that the description of the place
// is built only when there is an error to report. That is why ReadValue receives an empty text.
template <DataValue T>
T DataView::Get(uint32_t index) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        const MemberSlot& slot = node.type->SlotAt(index);
        if (!Matches<T>(slot.kind)) {
            ThrowKindMismatch("read", DescribeMember(node, index), slot.kind, KindOf<T>());
        }
        // Follows the kind check, so a wrong T is reported as such even when the member is unset.
        CheckPresent(node, slot, index);
        if (slot.inBlock) {
            return ReadValue<T>(node, {}, slot.kind, node.bytes.Data() + slot.offset);
        }
        // The null address is not read: the kind check has passed, and a member outside the block
        // that matches a DataValue type is a text.
        return ReadValue<T>(node.children[slot.offset], {}, slot.kind, nullptr);
    }
    if (!IsCollection(Kind())) {
        ThrowNotAvailable("Get by index", node, m_member);
    }
    const uint32_t position = CheckedElement(node, m_member, index);
    const TypeKind kind = node.type->ElementType()->ResolvedKind();
    if (!Matches<T>(kind)) {
        ThrowKindMismatch("read", DescribeElement(node, m_member, index), kind, KindOf<T>());
    }
    const uint32_t size = node.type->ElementStorageSize();
    if (size != 0) {
        return ReadValue<T>(node, {}, kind, node.bytes.Data() + position * size);
    }
    return ReadValue<T>(node.children[position], {}, kind, nullptr);
}

template <DataValue T>
T DataView::Get(std::string_view name) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        return Get<T>(CheckedIndex(node, m_member, name));
    }
    if (Kind() != TypeKind::UNION) {
        ThrowNotAvailable("Get by name", node, m_member);
    }
    // Reading requires the named case to be selected already, whereas DataRef::Set by name would
    // switch to it.
    const DataNode& selected = SelectedCase(node, m_member, name);
    const std::string what = "case '" + std::string(name) + "' of " + Describe(node, m_member);
    return ReadValue<T>(selected, what, selected.type->Kind(), selected.bytes.Data());
}

template <DataValue T>
T DataView::As() const {
    const DataNode& node = *m_node;
    return ReadValue<T>(node, Describe(node, m_member), node.type->Kind(), node.bytes.Data());
}

// Gives direct access to the packed element bytes without copying, so the span is tied to the
// node's buffer. T must match the element kind; int32_t, for instance, also serves enumerations.
template <PrimitiveValue T>
std::span<const T> DataView::PrimitiveElements() const {
    const DataNode& node = *m_node;
    if (!IsCollection(Kind()) || node.type->ElementStorageSize() == 0) {
        ThrowNotAvailable("PrimitiveElements", node, m_member);
    }
    const TypeKind kind = node.type->ElementType()->ResolvedKind();
    if (!Matches<T>(kind)) {
        ThrowKindMismatch("read the elements of", Describe(node, m_member), kind, KindOf<T>());
    }
    return {reinterpret_cast<const T*>(node.bytes.Data()), ElementCount(node)};
}

// Gives a view on a child node, so inline values are refused. Presence is not checked, unlike in
// Get: an unset optional member yields a view of its stored default, and MemberExists tells the
// two apart.
DataView DataView::Loan(uint32_t index) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        const MemberSlot& slot = node.type->SlotAt(index);
        if (slot.inBlock) {
            throw std::runtime_error("Cannot loan " + DescribeMember(node, index) + " of kind " +
                                     std::string(TypeKindName(slot.kind)) + ": read it with Get");
        }
        return DataView(node.children[slot.offset], &node.type->MemberAt(index).name);
    }
    if (!IsCollection(Kind()) || node.type->ElementStorageSize() != 0) {
        ThrowNotAvailable("Loan by index", node, m_member);
    }
    return DataView(node.children[CheckedElement(node, m_member, index)], m_member);
}

DataView DataView::Loan(std::string_view name) const {
    const DataNode& node = *m_node;
    if (Kind() == TypeKind::STRUCTURE) {
        return Loan(CheckedIndex(node, m_member, name));
    }
    if (Kind() != TypeKind::UNION) {
        ThrowNotAvailable("Loan by name", node, m_member);
    }
    const DataNode& selected = SelectedCase(node, m_member, name);
    // SelectedCase has already thrown for an unknown name, so the position is present here. The
    // name is taken from the type and not from the argument, because the view keeps a pointer to
    // it.
    return DataView(selected, &node.type->UnionMembers()[*node.type->CasePositionOf(name)].name);
}

// Throws for anything but a union, and Discriminator and DiscriminatorValue rely on this check.
bool DataView::HasDiscriminator() const {
    if (Kind() != TypeKind::UNION) {
        ThrowNotAvailable("HasDiscriminator", *m_node, m_member);
    }
    return ReadUnion(*m_node).hasDiscriminator != 0;
}

std::optional<int64_t> DataView::Discriminator() const {
    if (!HasDiscriminator()) {
        return std::nullopt;
    }
    return ReadUnion(*m_node).discriminator;
}

// Keeps the low 32 bits only, so a discriminator outside the int32_t range must be read with
// Discriminator().
int32_t DataView::DiscriminatorValue() const {
    if (!HasDiscriminator()) {
        throw std::runtime_error("The discriminator of union " + Describe(*m_node, m_member) + " is not set");
    }
    return static_cast<int32_t>(ReadUnion(*m_node).discriminator);
}

// The pointer refers to the type's list of cases and is null when no case is selected.
const UnionMember* DataView::SelectedMember() const {
    if (Kind() != TypeKind::UNION) {
        ThrowNotAvailable("SelectedMember", *m_node, m_member);
    }
    const int32_t selected = ReadUnion(*m_node).selected;
    return selected < 0 ? nullptr : &m_node->type->UnionMembers()[static_cast<size_t>(selected)];
}

DataView DataView::LoanSelected() const {
    const UnionMember* selected = SelectedMember();
    if (!selected) {
        throw std::runtime_error("No case of union " + Describe(*m_node, m_member) + " is selected");
    }
    return DataView(m_node->children.front(), &selected->name);
}

// Member names held by the views play no part, so equal values reached by different paths compare
// equal.
bool operator==(const DataView& a, const DataView& b) {
    return EqualNodes(*a.m_node, *b.m_node);
}

// Makes the template bodies of this file available to other files for the listed types.
#define PLATFORM_DATA_VIEW_VALUE(T)                                                                                   \
    template T DataView::Get<T>(uint32_t) const;                                                                      \
    template T DataView::Get<T>(std::string_view) const;                                                              \
    template T DataView::As<T>() const;
#define PLATFORM_DATA_VIEW_PRIMITIVE(T)                                                                               \
    PLATFORM_DATA_VIEW_VALUE(T)                                                                                       \
    template std::span<const T> DataView::PrimitiveElements<T>() const;

// The text types use the smaller macro, as PrimitiveElements accepts only PrimitiveValue types.
PLATFORM_DATA_VIEW_PRIMITIVE(bool)
PLATFORM_DATA_VIEW_PRIMITIVE(uint8_t)
PLATFORM_DATA_VIEW_PRIMITIVE(int16_t)
PLATFORM_DATA_VIEW_PRIMITIVE(uint16_t)
PLATFORM_DATA_VIEW_PRIMITIVE(int32_t)
PLATFORM_DATA_VIEW_PRIMITIVE(uint32_t)
PLATFORM_DATA_VIEW_PRIMITIVE(int64_t)
PLATFORM_DATA_VIEW_PRIMITIVE(uint64_t)
PLATFORM_DATA_VIEW_PRIMITIVE(float)
PLATFORM_DATA_VIEW_PRIMITIVE(double)
PLATFORM_DATA_VIEW_PRIMITIVE(Float128)
PLATFORM_DATA_VIEW_PRIMITIVE(char)
PLATFORM_DATA_VIEW_PRIMITIVE(char16_t)
PLATFORM_DATA_VIEW_VALUE(std::string)
PLATFORM_DATA_VIEW_VALUE(std::string_view)
PLATFORM_DATA_VIEW_VALUE(std::u16string)
PLATFORM_DATA_VIEW_VALUE(std::u16string_view)

} // namespace platform
