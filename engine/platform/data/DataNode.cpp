/*
 * Builds the default value of a type as a tree of nodes. Values the type keeps inline lie in the
 * node's own bytes, and the others become child nodes built by this same constructor, so one call
 * fills the whole tree. Strings and sequences start with no bytes and no children, and a union
 * starts with its state written but no case node.
 */
#include "platform/data/DataNode.h"

#include "platform/data/DataAccess.h"
#include "platform/types/DynamicType.h"

namespace platform {

using namespace data_access;

DataNode::DataNode(const DynamicType& declared) : type(&declared.Resolved()) {
    const DynamicType& resolved = *type;
    switch (resolved.Kind()) {
    case TypeKind::STRING:
    case TypeKind::WSTRING:
    case TypeKind::SEQUENCE:
        break;
    case TypeKind::STRUCTURE: {
        bytes.Resize(resolved.BlockSize());
        children.reserve(resolved.ChildCount());
        const uint32_t count = resolved.MemberCount();
        for (uint32_t index = 1; index <= count; ++index) {
            const MemberSlot& slot = resolved.SlotAt(index);
            if (!slot.inBlock) {
                // Children are added in member order and found again as children[slot.offset], so
                // for such a member the offset is a child position, not a byte offset.
                children.emplace_back(*slot.resolved);
            } else if (slot.kind == TypeKind::ENUMERATION) {
                StoreDefault(bytes.Data() + slot.offset, *slot.resolved);
            }
        }
        break;
    }
    case TypeKind::ARRAY: {
        const DynamicType& element = resolved.ElementType()->Resolved();
        const uint32_t count = resolved.TotalElementCount();
        const uint32_t size = resolved.ElementStorageSize();
        if (size != 0) {
            bytes.Resize(count * size);
            if (element.Kind() == TypeKind::ENUMERATION) {
                for (uint32_t i = 0; i < count; ++i) StoreDefault(bytes.Data() + i * size, element);
            }
        } else {
            // One default element is built and then copied for every position.
            children.assign(count, DataNode(element));
        }
        break;
    }
    case TypeKind::UNION:
        bytes.ResizeUninitialized(sizeof(UnionState));
        WriteUnion(*this, UnionState{});
        break;
    default: // primitives and enumerations
        bytes.ResizeUninitialized(StorageSize(resolved.Kind()));
        StoreDefault(bytes.Data(), resolved);
        break;
    }
}

} // namespace platform
