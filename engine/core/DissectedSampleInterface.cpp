#include "DissectedSampleInterface.h"

#include "core/DissectedSample.h"
#include "core/DissectedSampleHandles.h"

namespace Zendrix {

struct DissectedSampleInterface::Slot {
    std::shared_ptr<DissectedSample> sample;
};

DissectedSampleInterface::DissectedSampleInterface() : m_slot(new Slot()) {}

DissectedSampleInterface::~DissectedSampleInterface() { delete m_slot; }

bool DissectedSampleInterface::IsNull() const { return !m_slot->sample; }

std::string DissectedSampleInterface::ToJson() const {
    return IsNull() ? std::string() : m_slot->sample->JsonText();
}

std::map<std::string, std::string> DissectedSampleInterface::ToMap() const {
    return IsNull() ? std::map<std::string, std::string>() : m_slot->sample->Map();
}

const uint8_t* DissectedSampleInterface::GetBuffer() const {
    return IsNull() ? nullptr : m_slot->sample->Buffer();
}

std::string DissectedSampleInterface::TypeName() const {
    return IsNull() ? std::string() : m_slot->sample->m_typeName;
}

uint32_t DissectedSampleInterface::BufferMaxSize() const {
    return IsNull() ? 0 : m_slot->sample->m_bufferMaxSize;
}

} // namespace Zendrix

std::shared_ptr<Zendrix::DissectedSampleInterface>
DissectedSampleHandles::Make(std::shared_ptr<DissectedSample> sample) {
    auto handle = std::make_shared<Zendrix::DissectedSampleInterface>();
    handle->m_slot->sample = std::move(sample);
    return handle;
}
