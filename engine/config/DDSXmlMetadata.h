#pragma once
#include <cstdint>
#include <string>

// What the type files say about one type or member besides its definition: comment, value range, unit, default.
class DDSXmlMetadata {
public:
    std::string userComment;
    std::string min;
    std::string max;
    std::string unit;
    std::string defaultValue;
    bool isOptional = false;
    std::string nonBasicTypeName;
    bool isBasicType = true;
    int32_t typeKind = 0;
};
