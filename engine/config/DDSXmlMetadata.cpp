#include "config/DDSXmlMetadata.h"

namespace {

const std::string& OwnOrReferenced(const std::string& own, const std::string& referenced) {
    return own.empty() ? referenced : own;
}

std::string JoinComments(const std::string& own, const std::string& referenced) {
    if (referenced.empty()) {
        return own;
    }
    if (own.empty()) {
        return referenced;
    }
    return own + " ; " + referenced;
}

} // namespace

DDSXmlMetadata DDSXmlMetadata::operator+(const DDSXmlMetadata& referenced) const {
    DDSXmlMetadata merged;
    merged.userComment = JoinComments(userComment, referenced.userComment);
    merged.min = OwnOrReferenced(min, referenced.min);
    merged.max = OwnOrReferenced(max, referenced.max);
    merged.unit = OwnOrReferenced(unit, referenced.unit);
    merged.defaultValue = OwnOrReferenced(defaultValue, referenced.defaultValue);
    merged.isOptional = isOptional;
    merged.nonBasicTypeName = nonBasicTypeName;
    merged.isBasicType = isBasicType;
    merged.typeKind = referenced.typeKind;
    return merged;
}
