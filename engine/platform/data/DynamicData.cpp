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

DynamicData::DynamicData(TypePtr type) : DataRef(m_root), m_type(std::move(type)), m_root(Required(m_type)) {}

DynamicData::DynamicData(const DataView& value)
    : DataRef(m_root), m_type(value.Type().Pointer()), m_root(value.Node()) {}

DynamicData::DynamicData(const DynamicData& other) : DataRef(m_root), m_type(other.m_type), m_root(other.m_root) {}

DynamicData::DynamicData(DynamicData&& other) noexcept
    : DataRef(m_root), m_type(std::move(other.m_type)), m_root(std::move(other.m_root)) {}

DynamicData& DynamicData::operator=(const DynamicData& other) {
    if (this != &other) {
        m_root = other.m_root;
        m_type = other.m_type;
    }
    return *this;
}

DynamicData& DynamicData::operator=(DynamicData&& other) noexcept {
    if (this != &other) {
        m_root = std::move(other.m_root);
        m_type = std::move(other.m_type);
    }
    return *this;
}

} // namespace platform
