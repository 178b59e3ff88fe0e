#pragma once
// Records that describe a known type and the members of an introspected type.
#include <cstdint>
#include <string>
#include <vector>

#include "EngineEnumerations.h"
#include "ZendrixExport.h"

namespace Zendrix {

class ZENDRIX_API Enumerator {
public:
    Enumerator() = default;
    ~Enumerator() = default;

    // Name and value identify an enumerator; comment and default mark do not.
    bool operator==(const Enumerator& other) const;

    int32_t value = 0;
    std::string name;
    std::string userComment;
    bool isDefault = false;
};

class ZENDRIX_API UnionMemberInfo {
public:
    UnionMemberInfo() = default;
    ~UnionMemberInfo() = default;

    int64_t id = 0;
    int64_t label = 0;
    std::string name;
    ElementTypeKind contentTypeKind = ElementTypeKind::NONE;
    std::string contentTypeKindName;
    std::string userComment;
};

class ZENDRIX_API Element {
public:
    Element() = default;
    ~Element() = default;

    std::string name;
    std::vector<std::string> nestedName;
    std::string fullName;
    uint64_t id = 0;
    std::vector<uint64_t> nestedIds;
    uint64_t level = 0;
    bool isKey = false;
    bool isOptional = false;
    bool isMetadata = false;
    ElementTypeKind typeKind = ElementTypeKind::NONE;
    std::string typeKindName;
    uint64_t memoryByteSize = 0;
    uint64_t networkByteSize = 0;
    std::string sequenceNotation;
    std::vector<int64_t> unionLabels;
    std::vector<UnionMemberInfo> unionMembersInfo;
    std::string userComment;
    std::string min;
    std::string max;
    std::string unit;
    std::string defaultValue;
};

class ZENDRIX_API StructureElement : public Element {
public:
    std::string dataTypeName;
    std::string parentDataTypeName;
};

class ZENDRIX_API UnionElement : public Element {
public:
    uint64_t length = 0;
    std::string dataTypeName;
};

class ZENDRIX_API EnumElement : public Element {
public:
    std::vector<Enumerator> enumMembers; // ascending by value
    std::string dataTypeName;
};

class ZENDRIX_API CollectionElement : public Element {
public:
    uint64_t length = 0; // element count of an array, bound of a sequence
    ElementTypeKind contentTypeKind = ElementTypeKind::NONE;
    std::string contentTypeKindName;
};

class ZENDRIX_API StringElement : public Element {
public:
    uint64_t length = 0; // the bound
};

class ZENDRIX_API TypeBasicInfo {
public:
    TypeBasicInfo() = default;
    ~TypeBasicInfo() = default;

    std::string name;
    std::string fullName;
    bool isNested = false;
};

// The elements of `structure` are handed over with the record: destroying a TypeInfo releases the list, not the
// elements; the receiver deletes each through a pointer to the Element kind that its typeKind selects.
class ZENDRIX_API TypeInfo : public TypeBasicInfo {
public:
    TypeInfo() = default;
    ~TypeInfo() = default;

    uint64_t byteSize = 0;
    uint64_t elementsCount = 0;
    std::vector<Element*> structure;
};

} // namespace Zendrix
