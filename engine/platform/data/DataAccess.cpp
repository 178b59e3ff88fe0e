/*
 * Builds the error texts for data access and writes default values into byte storage. The Describe
 * functions name the value concerned, and the Throw functions put that name into a sentence and
 * raise std::runtime_error. Texts are assembled only on the failing path, so successful accesses
 * pay nothing for them.
 */
#include "platform/data/DataAccess.h"

#include <stdexcept>

namespace platform::data_access {

std::string Describe(const DynamicType& type, const std::string* member) {
    std::string text = "'" + type.Name() + "'";
    // A null member means no enclosing member is known, and the text names just the type.
    if (member) {
        text += " in member '" + *member + "'";
    }
    return text;
}

std::string DescribeMember(const DataNode& node, uint32_t index) {
    return "member '" + node.type->MemberAt(index).name + "' of '" + node.type->Name() + "'";
}

std::string DescribeElement(const DataNode& node, const std::string* member, uint32_t index) {
    return "element " + std::to_string(index) + " of " + Describe(node, member);
}

// The action follows "Cannot", so it has to be a bare verb: "read" gives "Cannot read member 'a'
// of 'S' as ...".
void ThrowKindMismatch(std::string_view action, const std::string& what, TypeKind actual, TypeKind wanted) {
    throw std::runtime_error("Cannot " + std::string(action) + " " + what + " as " + std::string(TypeKindName(wanted)) +
                             ": its kind is " + std::string(TypeKindName(actual)));
}

// Unlike the action above, the operation opens the sentence and has to read as its subject.
void ThrowNotAvailable(std::string_view operation, const DataNode& node, const std::string* member) {
    throw std::runtime_error(std::string(operation) + " is not available for " + Describe(node, member) + " of kind " +
                             std::string(TypeKindName(node.type->Kind())));
}

void ThrowUnknownName(const DataNode& node, const std::string* member, std::string_view name) {
    throw std::runtime_error(Describe(node, member) + " has no member named '" + std::string(name) + "'");
}

void ThrowElementRange(const DataNode& node, const std::string* member, uint32_t index) {
    // The count comes from the node's current contents: 12 bytes of 4-byte elements are reported
    // as 3.
    throw std::runtime_error("Element index " + std::to_string(index) + " is out of range for " +
                             Describe(node, member) + ", which has " + std::to_string(ElementCount(node)) +
                             " elements");
}

// The 64-bit length lets a request beyond the 32-bit range be reported in full.
void ThrowBound(const DynamicType& type, const std::string* member, uint64_t length) {
    throw std::runtime_error("Cannot give " + Describe(type, member) + " " + std::to_string(length) +
                             (type.Kind() == TypeKind::SEQUENCE ? " elements" : " characters") + ": its bound is " +
                             std::to_string(type.Bound()));
}

void StoreDefault(std::byte* at, const DynamicType& resolved) {
    if (resolved.Kind() == TypeKind::ENUMERATION) {
        // The default need not be 0: if the first enumerator has ordinal 5, 5 is stored. The
        // enumeration must have at least one enumerator, as front() on an empty list is undefined.
        Store(at, resolved.Enumerators().front().ordinal);
    } else {
        std::memset(at, 0, StorageSize(resolved.Kind()));
    }
}

} // namespace platform::data_access
