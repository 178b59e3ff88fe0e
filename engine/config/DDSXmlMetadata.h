#pragma once
#include <cstdint>
#include <string>

// What a type file says about a struct, union, enum, typedef or member beyond its type definition: the comment
// written next to it and the member attributes the engine reads for itself.
class DDSXmlMetadata {
public:
    DDSXmlMetadata() = default;
    DDSXmlMetadata(const DDSXmlMetadata&) = default;
    DDSXmlMetadata(DDSXmlMetadata&&) = default;
    DDSXmlMetadata& operator=(const DDSXmlMetadata&) = default;
    DDSXmlMetadata& operator=(DDSXmlMetadata&&) = default;
    ~DDSXmlMetadata() = default;

    // Combines a member's or typedef's own metadata (this) with that of the type it names (referenced): the own
    // values win where given, the kind is the referenced one, and both comments are kept, joined by " ; ".
    DDSXmlMetadata operator+(const DDSXmlMetadata& referenced) const;

    std::string userComment;
    std::string min;          // after resolution of constants and boolean words
    std::string max;          // after resolution
    std::string unit;         // as written
    std::string defaultValue; // after resolution
    bool isOptional = false;
    std::string nonBasicTypeName; // module-qualified name of the referenced type, for type="nonBasic"
    bool isBasicType = true;      // false for unions and for members or typedefs naming a struct or union
    int32_t typeKind = 0;         // the platform type-kind code, 0 when none
};
