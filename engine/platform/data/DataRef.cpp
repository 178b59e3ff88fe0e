/*
 * Changes values inside a node tree in place. The writing methods branch on the node's kind and
 * check names, value kinds and text bounds before they change storage, so a refused value leaves
 * the old one standing. Inline values are written into the node's bytes, other values into child
 * nodes. Structures flag an optional member as present after a write, sequences grow through
 * ElementForWrite, and unions change case through SelectCase or SetDiscriminator, which keep the
 * stored state and the single child node in step. Whole values are first copied by CopyFor and
 * then moved into place.
 */
#include "platform/data/DataRef.h"

#include "platform/data/DataAccess.h"
#include "platform/data/DataNode.h"
#include "platform/types/DiscriminatorValue.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

using namespace data_access;

namespace {

// Points the type pointers of a copied subtree at `type`'s tree, so that a value copied from data of an equal but
// distinct type object does not refer to types the destination does not own.
void Rebind(DataNode& node, const DynamicType& type) {
    // Only type pointers change here. The caller has already found both types to be the same, so
    // the child positions and case numbers in the copy also hold for the new type.
    node.type = &type.Resolved();
    const DynamicType& resolved = *node.type;
    switch (resolved.Kind()) {
    case TypeKind::STRUCTURE:
        for (uint32_t index = 1; index <= resolved.MemberCount(); ++index) {
            const MemberSlot& slot = resolved.SlotAt(index);
            // Members in the block have no node of their own and so no type pointer to move.
            if (!slot.inBlock) {
                Rebind(node.children[slot.offset], *slot.resolved);
            }
        }
        break;
    case TypeKind::ARRAY:
    case TypeKind::SEQUENCE:
        // A collection with inline elements has no children, so the loop does nothing for it.
        for (DataNode& child : node.children) Rebind(child, *resolved.ElementType());
        break;
    case TypeKind::UNION: {
        const int32_t selected = ReadUnion(node).selected;
        // A negative number means that no case is selected, and then there is no child to visit.
        if (selected >= 0) {
            Rebind(node.children.front(), *resolved.UnionMembers()[static_cast<size_t>(selected)].type);
        }
        break;
    }
    default:
        break;
    }
}

// A copy of `value`'s node for a place of type `target`, which must hold the same data type.
DataNode CopyFor(const DataNode& value, const DynamicType& target, const std::string& where) {
    if (!SameType(*value.type, target)) {
        throw std::runtime_error("Cannot set " + where + " of type '" + target.Name() + "' from a value of type '" +
                                 value.type->Name() + "'");
    }
    DataNode copy(value);
    // When the resolved type is the very same object, the pointers in the copy already refer to
    // the right tree and the walk is skipped.
    if (copy.type != &target.Resolved()) {
        Rebind(copy, target);
    }
    return copy;
}

// Refuses a text longer than the bound of `textType` before anything is changed.
template <DataValue T>
void CheckTextFits(const DynamicType& textType, const std::string* member, const T& value) {
    if constexpr (TextValue<T>) {
        // Length is counted in code units, not bytes: a UTF-16 text of 3 units occupies 6 bytes
        // but counts as 3 against the bound. A text exactly as long as the bound is accepted.
        if (value.size() > textType.Resolved().Bound()) {
            ThrowBound(textType.Resolved(), member, value.size());
        }
    }
}

template <DataValue T>
void WriteText(DataNode& node, const std::string* member, const T& value) {
    if constexpr (TextValue<T>) {
        CheckTextFits(*node.type, member, value);
        using Unit = typename T::value_type;
        // The text is stored without a terminator, so its length is later worked out from the byte
        // count alone.
        const auto bytes = static_cast<uint32_t>(value.size() * sizeof(Unit));
        node.bytes.ResizeUninitialized(bytes);
        // An empty text may come with a null data pointer, which must not be passed to memcpy even
        // for zero bytes.
        if (bytes != 0) {
            std::memcpy(node.bytes.Data(), value.data(), bytes);
        }
    }
}

// Stores `value` at `at` (primitive) or into `node` (text); the kind has been checked.
template <DataValue T>
void WriteValue(DataNode& node, const std::string* member, std::byte* at, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        Store<uint8_t>(at, value ? 1 : 0);
    } else if constexpr (PrimitiveValue<T>) {
        Store(at, value);
    } else {
        WriteText(node, member, value);
    }
}

// The presence byte lies in the structure's own block, not with the member's value. For a member
// that is not optional this does nothing.
void MarkPresent(DataNode& node, const MemberSlot& slot) {
    if (slot.presenceOffset != MemberSlot::NO_PRESENCE) {
        node.bytes.Data()[slot.presenceOffset] = std::byte{1};
    }
}

// Returns the 1-based member index that SlotAt and MemberAt take, whereas CheckedCase returns a
// 0-based position in UnionMembers.
uint32_t CheckedIndex(const DataNode& node, const std::string* member, std::string_view name) {
    const auto index = node.type->IndexOf(name);
    if (!index) {
        ThrowUnknownName(node, member, name);
    }
    return *index;
}

size_t CheckedCase(const DataNode& node, const std::string* member, std::string_view name) {
    const auto position = node.type->CasePositionOf(name);
    if (!position) {
        ThrowUnknownName(node, member, name);
    }
    return *position;
}

// Sets the length of a sequence, keeping the elements that remain and giving new ones their
// default. With inline elements of 4 bytes, growing from 2 to 5 takes the bytes from 8 to 20, and
// for enumerations the loop then stores defaults at positions 2, 3 and 4. When shrinking, old is
// not below length and that loop does not run.
void Resize(DataNode& node, const std::string* member, uint32_t length) {
    if (length > node.type->Bound()) {
        ThrowBound(*node.type, member, length);
    }
    const DynamicType& element = node.type->ElementType()->Resolved();
    const uint32_t size = node.type->ElementStorageSize();
    if (size != 0) {
        const uint32_t old = node.bytes.Size() / size;
        node.bytes.Resize(length * size);
        if (element.Kind() == TypeKind::ENUMERATION) {
            for (uint32_t i = old; i < length; ++i) StoreDefault(node.bytes.Data() + i * size, element);
        }
    } else if (length < node.children.size()) {
        // DataNode has no default constructor, so the children are shortened by erase and
        // lengthened by building each new node from the element type.
        node.children.erase(node.children.begin() + length, node.children.end());
    } else {
        node.children.reserve(length);
        while (node.children.size() < length) node.children.emplace_back(element);
    }
}

// 0-based position of element `index` of a collection; a sequence grows to hold it.
uint32_t ElementForWrite(DataNode& node, const std::string* member, uint32_t index) {
    // Index 0 is kept out of the growth and falls through to the range error below, as does an
    // index past the end of an array. For a sequence of 2 elements, index 5 grows it to 5 and
    // returns position 4, with elements 3 and 4 left at their default.
    if (index != 0 && node.type->Kind() == TypeKind::SEQUENCE && index > ElementCount(node)) {
        Resize(node, member, index);
    }
    if (index == 0 || index > ElementCount(node)) {
        ThrowElementRange(node, member, index);
    }
    return index - 1;
}

// Makes the case at `position` the selected one and returns its value. The discriminator is kept when it already
// selects that case; otherwise it becomes the case's first label.
DataNode& SelectCase(DataNode& node, const std::string* member, size_t position) {
    UnionState state = ReadUnion(node);
    const DynamicType& type = *node.type;
    const UnionMember& selected = type.UnionMembers()[position];
    if (state.selected != static_cast<int32_t>(position)) {
        // Fetched before the old child is dropped, so that a case without a usable discriminator
        // throws while the union is still unchanged.
        const auto discriminator = type.DiscriminatorFor(position);
        if (!discriminator) {
            throw std::runtime_error("Cannot select case '" + selected.name + "' of " + Describe(node, member) +
                                     ": no discriminator value is left for it");
        }
        node.children.clear();
        node.children.emplace_back(*selected.type);
        state.selected = static_cast<int32_t>(position);
        if (!state.hasDiscriminator || type.CasePositionFor(state.discriminator) != position) {
            state.discriminator = *discriminator;
        }
        state.hasDiscriminator = 1;
        WriteUnion(node, state);
    }
    // A selected case means exactly one child, which is why front() can be used here and in the
    // readers.
    return node.children.front();
}

void CheckMutableKind(const DataNode& node, const std::string* member, std::string_view operation, bool allowed) {
    if (!allowed) {
        ThrowNotAvailable(operation, node, member);
    }
}

} // namespace

// Writes one member or element after checking that T matches its kind. Errors are raised before
// the storage changes: a text that is too long neither marks an optional member as set nor
// lengthens a sequence.
template <DataValue T>
void DataRef::Set(uint32_t index, const T& value) {
    DataNode& node = MutableNode();
    const TypeKind kind = node.type->Kind();
    if (kind == TypeKind::STRUCTURE) {
        const MemberSlot& slot = node.type->SlotAt(index);
        if (!Matches<T>(slot.kind)) {
            ThrowKindMismatch("set", DescribeMember(node, index), slot.kind, KindOf<T>());
        }
        if (slot.inBlock) {
            WriteValue(node, nullptr, node.bytes.Data() + slot.offset, value);
        } else {
            WriteValue(node.children[slot.offset], &node.type->MemberAt(index).name, nullptr, value);
        }
        // Comes after the write because WriteValue can still throw on a text bound, and the member
        // must then stay unset.
        MarkPresent(node, slot);
        return;
    }
    CheckMutableKind(node, Member(), "Set by index", IsCollection(kind));
    const TypeKind elementKind = node.type->ElementType()->ResolvedKind();
    if (!Matches<T>(elementKind)) {
        ThrowKindMismatch("set", DescribeElement(node, Member(), index), elementKind, KindOf<T>());
    }
    // WriteText checks the bound again, but by then the sequence would already have grown.
    CheckTextFits(*node.type->ElementType(), Member(), value);
    const uint32_t position = ElementForWrite(node, Member(), index);
    const uint32_t size = node.type->ElementStorageSize();
    if (size != 0) {
        WriteValue(node, Member(), node.bytes.Data() + position * size, value);
    } else {
        WriteValue(node.children[position], Member(), nullptr, value);
    }
}

// For a structure the name is turned into an index and the indexed Set does the work. For a union,
// kind and text bound are checked against the named case before SelectCase, because switching the
// case discards the value of the previous one.
template <DataValue T>
void DataRef::Set(std::string_view name, const T& value) {
    DataNode& node = MutableNode();
    if (node.type->Kind() == TypeKind::STRUCTURE) {
        return Set(CheckedIndex(node, Member(), name), value);
    }
    CheckMutableKind(node, Member(), "Set by name", node.type->Kind() == TypeKind::UNION);
    const size_t position = CheckedCase(node, Member(), name);
    const UnionMember& member = node.type->UnionMembers()[position];
    const TypeKind kind = member.type->ResolvedKind();
    if (!Matches<T>(kind)) {
        ThrowKindMismatch("set", "case '" + member.name + "' of " + Describe(node, Member()), kind, KindOf<T>());
    }
    CheckTextFits(*member.type, &member.name, value);
    // The member reference above stays usable after the switch, since it points into the type and
    // not into the node.
    DataNode& selected = SelectCase(node, Member(), position);
    WriteValue(selected, &member.name, selected.bytes.Data(), value);
}

template <DataValue T>
void DataRef::Assign(const T& value) {
    DataNode& node = MutableNode();
    const TypeKind kind = node.type->Kind();
    if (!Matches<T>(kind)) {
        ThrowKindMismatch("set", Describe(node, Member()), kind, KindOf<T>());
    }
    WriteValue(node, Member(), node.bytes.Data(), value);
}

// The copy is complete before anything is grown or overwritten, so the value may be a view into
// this same tree, and a value of another type is refused with the sequence still at its old
// length.
void DataRef::SetData(uint32_t index, const DataView& value) {
    DataNode& node = MutableNode();
    const TypeKind kind = node.type->Kind();
    if (kind == TypeKind::STRUCTURE) {
        const MemberSlot& slot = node.type->SlotAt(index);
        DataNode copy = CopyFor(value.Node(), *slot.resolved, DescribeMember(node, index));
        if (slot.inBlock) {
            // The node of an inline value holds nothing but that value, so its bytes can be copied
            // straight into the block.
            std::memcpy(node.bytes.Data() + slot.offset, copy.bytes.Data(), StorageSize(slot.kind));
        } else {
            node.children[slot.offset] = std::move(copy);
        }
        MarkPresent(node, slot);
        return;
    }
    CheckMutableKind(node, Member(), "SetData by index", IsCollection(kind));
    const DynamicType& element = *node.type->ElementType();
    DataNode copy = CopyFor(value.Node(), element, DescribeElement(node, Member(), index));
    const uint32_t position = ElementForWrite(node, Member(), index);
    const uint32_t size = node.type->ElementStorageSize();
    if (size != 0) {
        std::memcpy(node.bytes.Data() + position * size, copy.bytes.Data(), size);
    } else {
        node.children[position] = std::move(copy);
    }
}

void DataRef::SetData(std::string_view name, const DataView& value) {
    DataNode& node = MutableNode();
    if (node.type->Kind() == TypeKind::STRUCTURE) {
        return SetData(CheckedIndex(node, Member(), name), value);
    }
    CheckMutableKind(node, Member(), "SetData by name", node.type->Kind() == TypeKind::UNION);
    const size_t position = CheckedCase(node, Member(), name);
    const UnionMember& member = node.type->UnionMembers()[position];
    DataNode copy = CopyFor(value.Node(), *member.type, "case '" + member.name + "' of " + Describe(node, Member()));
    // If the case was not selected, SelectCase first builds it with its default, which the copy
    // then replaces. If it was, the discriminator stays and only the value changes.
    SelectCase(node, Member(), position) = std::move(copy);
}

void DataRef::AssignData(const DataView& value) {
    DataNode& node = MutableNode();
    // The copy is bound to this node's own type before the assignment, so the node keeps its type
    // object, and the value may even be a part of this node.
    node = CopyFor(value.Node(), *node.type, Describe(node, Member()));
}

// Inline members and elements have no node to refer to and are refused. An optional member counts
// as set from the loan on, even if nothing is written through it. Loaning beyond the end of a
// sequence grows it, which can move its element nodes, so references loaned earlier for other
// elements must not be used afterwards.
DataRef DataRef::LoanForWrite(uint32_t index) {
    DataNode& node = MutableNode();
    const TypeKind kind = node.type->Kind();
    if (kind == TypeKind::STRUCTURE) {
        const MemberSlot& slot = node.type->SlotAt(index);
        if (slot.inBlock) {
            throw std::runtime_error("Cannot loan " + DescribeMember(node, index) + " of kind " +
                                     std::string(TypeKindName(slot.kind)) + ": set it with Set");
        }
        MarkPresent(node, slot);
        return DataRef(node.children[slot.offset], &node.type->MemberAt(index).name);
    }
    CheckMutableKind(node, Member(), "LoanForWrite by index", IsCollection(kind) && node.type->ElementStorageSize() == 0);
    return DataRef(node.children[ElementForWrite(node, Member(), index)], Member());
}

DataRef DataRef::LoanForWrite(std::string_view name) {
    DataNode& node = MutableNode();
    if (node.type->Kind() == TypeKind::STRUCTURE) {
        return LoanForWrite(CheckedIndex(node, Member(), name));
    }
    CheckMutableKind(node, Member(), "LoanForWrite by name", node.type->Kind() == TypeKind::UNION);
    const size_t position = CheckedCase(node, Member(), name);
    return DataRef(SelectCase(node, Member(), position), &node.type->UnionMembers()[position].name);
}

DataRef DataRef::LoanSelectedForWrite() {
    // SelectedMember also rejects a node that is not a union, so no separate kind check is needed.
    const UnionMember* selected = SelectedMember();
    if (!selected) {
        throw std::runtime_error("No case of union " + Describe(Node(), Member()) + " is selected");
    }
    return DataRef(MutableNode().children.front(), &selected->name);
}

// Stores the discriminator and brings the child node in line with it. If a case carries the labels
// 2 and 3, going from 2 to 3 finds the same position, so the child is untouched and only the state
// is rewritten. A value that no case accepts gives -1: the child is removed, yet the discriminator
// is still stored and counts as set.
void DataRef::SetDiscriminator(int64_t value) {
    DataNode& node = MutableNode();
    CheckMutableKind(node, Member(), "SetDiscriminator", node.type->Kind() == TypeKind::UNION);
    const DynamicType& discriminatorType = *node.type->DiscriminatorType();
    const TypeKind discriminatorKind = discriminatorType.ResolvedKind();
    if (!DiscriminatorFits(discriminatorKind, value)) {
        throw std::runtime_error("Discriminator value " + std::to_string(value) + " does not fit the discriminator type '" +
                                 discriminatorType.Name() + "' of union " + Describe(node, Member()));
    }
    UnionState state = ReadUnion(node);
    state.discriminator = WrapDiscriminator(discriminatorKind, value);
    state.hasDiscriminator = 1;
    const auto position = node.type->CasePositionFor(state.discriminator);
    const int32_t selected = position ? static_cast<int32_t>(*position) : -1;
    // Rebuilding the child only on a real change is what preserves the value of a case that stays
    // selected.
    if (selected != state.selected) {
        node.children.clear();
        if (position) {
            node.children.emplace_back(*node.type->UnionMembers()[*position].type);
        }
        state.selected = selected;
    }
    WriteUnion(node, state);
}

// Besides clearing the flag this resets the stored value, so nothing of the old value remains for
// EqualNodes, which compares the stored content of unset members too.
void DataRef::ClearOptional(uint32_t index) {
    DataNode& node = MutableNode();
    CheckMutableKind(node, Member(), "ClearOptional", node.type->Kind() == TypeKind::STRUCTURE);
    const MemberSlot& slot = node.type->SlotAt(index);
    if (slot.presenceOffset == MemberSlot::NO_PRESENCE) {
        throw std::runtime_error("Cannot clear " + DescribeMember(node, index) + ": it is not optional");
    }
    node.bytes.Data()[slot.presenceOffset] = std::byte{0};
    if (slot.inBlock) {
        StoreDefault(node.bytes.Data() + slot.offset, *slot.resolved);
    } else {
        node.children[slot.offset] = DataNode(*slot.resolved);
    }
}

void DataRef::ClearOptional(std::string_view name) {
    const DataNode& node = Node();
    CheckMutableKind(node, Member(), "ClearOptional", node.type->Kind() == TypeKind::STRUCTURE);
    ClearOptional(CheckedIndex(node, Member(), name));
}

// Works on a value of whatever kind: a sequence becomes empty, while an array keeps its count with
// default elements. References to former children must not be used afterwards.
void DataRef::ClearAllMembers() {
    DataNode& node = MutableNode();
    node = DataNode(*node.type);
}

// The kind checks are those of PrimitiveElements. The cast only removes the const which that
// method adds, as a DataRef is made from a mutable node. The span covers the present elements and
// does not lengthen a sequence.
template <PrimitiveValue T>
std::span<T> DataRef::MutablePrimitiveElements() {
    const std::span<const T> elements = PrimitiveElements<T>();
    return {const_cast<T*>(elements.data()), elements.size()};
}

void DataRef::ResizeSequence(uint32_t length) {
    DataNode& node = MutableNode();
    CheckMutableKind(node, Member(), "ResizeSequence", node.type->Kind() == TypeKind::SEQUENCE);
    Resize(node, Member(), length);
}

// Checks the element kind, which the byte version cannot know. A value that is not a collection of
// inline elements passes through unchecked here and is refused by AssignPrimitiveBytes.
template <PrimitiveValue T>
void DataRef::AssignPrimitives(std::span<const T> values) {
    const DataNode& node = Node();
    if (IsCollection(node.type->Kind()) && node.type->ElementStorageSize() != 0) {
        const TypeKind kind = node.type->ElementType()->ResolvedKind();
        if (!Matches<T>(kind)) {
            ThrowKindMismatch("set the elements of", Describe(node, Member()), kind, KindOf<T>());
        }
    }
    AssignPrimitiveBytes(std::as_bytes(values));
}

void DataRef::AssignPrimitiveBytes(std::span<const std::byte> bytes) {
    DataNode& node = MutableNode();
    const uint32_t size = node.type->ElementStorageSize();
    CheckMutableKind(node, Member(), "AssignPrimitiveBytes", IsCollection(node.type->Kind()) && size != 0);
    // The kind check above has ruled out a size of zero, so the remainder is defined. With
    // elements of 4 bytes, 12 bytes make 3 elements and 10 bytes are refused.
    if (bytes.size() % size != 0) {
        throw std::runtime_error("Cannot fill " + Describe(node, Member()) + " from " + std::to_string(bytes.size()) +
                                 " bytes: elements have " + std::to_string(size) + " bytes");
    }
    // Kept in 64 bits so that a very large input is compared with the bound at its true count.
    const uint64_t count = bytes.size() / size;
    if (node.type->Kind() == TypeKind::SEQUENCE) {
        if (count > node.type->Bound()) {
            ThrowBound(*node.type, Member(), count);
        }
    } else if (count != node.type->TotalElementCount()) {
        throw std::runtime_error("Cannot fill " + Describe(node, Member()) + " with " + std::to_string(count) +
                                 " elements: it has " + std::to_string(node.type->TotalElementCount()));
    }
    node.bytes.ResizeUninitialized(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty()) {
        std::memcpy(node.bytes.Data(), bytes.data(), bytes.size());
    }
    // PrimitiveElements hands these bytes out as bool, for which C++ expects 0 or 1, and equality
    // compares bytes, so two true values need the same one. A byte of 2, for example, becomes 1.
    if (node.type->ElementType()->ResolvedKind() == TypeKind::BOOLEAN) {
        std::byte* data = node.bytes.Data();
        for (uint32_t i = 0; i < count; ++i) data[i] = data[i] != std::byte{0} ? std::byte{1} : std::byte{0};
    }
}

// The template bodies are in this source file, so other files can link only against the types
// instantiated below.
#define PLATFORM_DATA_REF_VALUE(T)                                                                                    \
    template void DataRef::Set<T>(uint32_t, const T&);                                                                \
    template void DataRef::Set<T>(std::string_view, const T&);                                                        \
    template void DataRef::Assign<T>(const T&);
// Adds the bulk methods, which are constrained to PrimitiveValue and therefore cannot be
// instantiated for the text types.
#define PLATFORM_DATA_REF_PRIMITIVE(T)                                                                                \
    PLATFORM_DATA_REF_VALUE(T)                                                                                        \
    template std::span<T> DataRef::MutablePrimitiveElements<T>();                                                     \
    template void DataRef::AssignPrimitives<T>(std::span<const T>);

// A type added to the concepts in DataValue.h also needs a line here and in the list of
// DataView.cpp, since MutablePrimitiveElements calls PrimitiveElements for the same T.
PLATFORM_DATA_REF_PRIMITIVE(bool)
PLATFORM_DATA_REF_PRIMITIVE(uint8_t)
PLATFORM_DATA_REF_PRIMITIVE(int16_t)
PLATFORM_DATA_REF_PRIMITIVE(uint16_t)
PLATFORM_DATA_REF_PRIMITIVE(int32_t)
PLATFORM_DATA_REF_PRIMITIVE(uint32_t)
PLATFORM_DATA_REF_PRIMITIVE(int64_t)
PLATFORM_DATA_REF_PRIMITIVE(uint64_t)
PLATFORM_DATA_REF_PRIMITIVE(float)
PLATFORM_DATA_REF_PRIMITIVE(double)
PLATFORM_DATA_REF_PRIMITIVE(Float128)
PLATFORM_DATA_REF_PRIMITIVE(char)
PLATFORM_DATA_REF_PRIMITIVE(char16_t)
PLATFORM_DATA_REF_VALUE(std::string)
PLATFORM_DATA_REF_VALUE(std::string_view)
PLATFORM_DATA_REF_VALUE(std::u16string)
PLATFORM_DATA_REF_VALUE(std::u16string_view)

} // namespace platform
