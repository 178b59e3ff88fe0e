#pragma once
// Helpers shared by DataView and DataRef: kind matching of C++ value types, unaligned loads and stores in byte
// buffers, the union state record, and the texts of access errors. Internal to the data module.
#include "platform/data/DataNode.h"
#include "platform/data/DataValue.h"
#include "platform/types/DynamicType.h"

#include <cstring>
#include <string>
#include <string_view>

namespace platform::data_access {

template <class T>
constexpr TypeKind KindOf() {
    if constexpr (std::is_same_v<T, bool>) {
        return TypeKind::BOOLEAN;
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        return TypeKind::BYTE;
    } else if constexpr (std::is_same_v<T, int16_t>) {
        return TypeKind::INT16;
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        return TypeKind::UINT16;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return TypeKind::INT32;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        return TypeKind::UINT32;
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return TypeKind::INT64;
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        return TypeKind::UINT64;
    } else if constexpr (std::is_same_v<T, float>) {
        return TypeKind::FLOAT32;
    } else if constexpr (std::is_same_v<T, double>) {
        return TypeKind::FLOAT64;
    } else if constexpr (std::is_same_v<T, Float128>) {
        return TypeKind::FLOAT128;
    } else if constexpr (std::is_same_v<T, char>) {
        return TypeKind::CHAR8;
    } else if constexpr (std::is_same_v<T, char16_t>) {
        return TypeKind::CHAR16;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
        return TypeKind::STRING;
    } else {
        return TypeKind::WSTRING;
    }
}

// Enumerations read and write as int32_t, wide characters also as uint16_t.
template <class T>
constexpr bool Matches(TypeKind kind) {
    if (kind == KindOf<T>()) {
        return true;
    }
    if constexpr (std::is_same_v<T, int32_t>) {
        return kind == TypeKind::ENUMERATION;
    }
    if constexpr (std::is_same_v<T, uint16_t>) {
        return kind == TypeKind::CHAR16;
    }
    return false;
}

template <class T>
T Load(const std::byte* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

template <class T>
void Store(std::byte* at, const T& value) {
    std::memcpy(at, &value, sizeof(T));
}

// Kept in a union node's bytes.
struct UnionState {
    int64_t discriminator = 0; // canonical form, see DiscriminatorValue.h
    int32_t selected = -1;     // position of the selected case in UnionMembers(), -1 for none
    uint8_t hasDiscriminator = 0;
    uint8_t padding[3] = {};
};
static_assert(sizeof(UnionState) == 16);

inline UnionState ReadUnion(const DataNode& node) { return Load<UnionState>(node.bytes.Data()); }
inline void WriteUnion(DataNode& node, const UnionState& state) { Store(node.bytes.Data(), state); }

// Number of elements of an array or sequence node.
inline uint32_t ElementCount(const DataNode& node) {
    const uint32_t size = node.type->ElementStorageSize();
    return size != 0 ? node.bytes.Size() / size : static_cast<uint32_t>(node.children.size());
}

inline bool IsCollection(TypeKind kind) { return kind == TypeKind::ARRAY || kind == TypeKind::SEQUENCE; }

// "'S'" or "'S' in member 'm'": the value a view designates.
std::string Describe(const DynamicType& type, const std::string* member);
inline std::string Describe(const DataNode& node, const std::string* member) { return Describe(*node.type, member); }
// "member 'a' of 'S'"
std::string DescribeMember(const DataNode& node, uint32_t index);
// "element 3 of 'sequence<long>' in member 's'"
std::string DescribeElement(const DataNode& node, const std::string* member, uint32_t index);

[[noreturn]] void ThrowKindMismatch(std::string_view action, const std::string& what, TypeKind actual,
                                    TypeKind wanted);
[[noreturn]] void ThrowNotAvailable(std::string_view operation, const DataNode& node, const std::string* member);
[[noreturn]] void ThrowUnknownName(const DataNode& node, const std::string* member, std::string_view name);
[[noreturn]] void ThrowElementRange(const DataNode& node, const std::string* member, uint32_t index);
// `type` is a string, wide string or sequence; length in characters or elements.
[[noreturn]] void ThrowBound(const DynamicType& type, const std::string* member, uint64_t length);

// The default value of an enumeration (its first enumerator) or 0 for others, stored at `at`.
void StoreDefault(std::byte* at, const DynamicType& resolved);

} // namespace platform::data_access
