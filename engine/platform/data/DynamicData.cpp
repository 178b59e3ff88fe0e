#include "platform/data/DynamicData.h"

#include <stdexcept>

namespace platform {
namespace {

const DynamicType& Required(const TypePtr& type) {
    if (!type) {
        throw std::runtime_error("Cannot make dynamic data without a type");
    }
    return *type;
}

} // namespace

DynamicData::DynamicData(TypePtr type) : DataRef(root_), type_(std::move(type)), root_(Required(type_)) {}

DynamicData::DynamicData(const DataView& value)
    : DataRef(root_), type_(value.Type().Pointer()), root_(value.Node()) {}

DynamicData::DynamicData(const DynamicData& other) : DataRef(root_), type_(other.type_), root_(other.root_) {}

DynamicData::DynamicData(DynamicData&& other) noexcept
    : DataRef(root_), type_(std::move(other.type_)), root_(std::move(other.root_)) {}

DynamicData& DynamicData::operator=(const DynamicData& other) {
    if (this != &other) {
        root_ = other.root_;
        type_ = other.type_;
    }
    return *this;
}

DynamicData& DynamicData::operator=(DynamicData&& other) noexcept {
    if (this != &other) {
        root_ = std::move(other.root_);
        type_ = std::move(other.type_);
    }
    return *this;
}

} // namespace platform
