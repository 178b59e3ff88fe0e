#include "DissectedSampleInterface.h"

#include "core/DDSSample.h"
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
    if (IsNull()) {
        return {};
    }
    return m_slot->sample->m_sample->m_outputter.m_sampleJson.dump(-1, ' ', false,
                                                                  OrderedJson::error_handler_t::strict);
}

std::map<std::string, std::string> DissectedSampleInterface::ToMap() const {
    if (IsNull()) {
        return {};
    }
    return m_slot->sample->m_sample->m_outputter.m_outputMap;
}

const uint8_t* DissectedSampleInterface::GetBuffer() const {
    if (IsNull()) {
        return nullptr;
    }
    const std::vector<uint8_t>& buffer = m_slot->sample->m_sample->m_outputter.m_buffer;
    return buffer.empty() ? nullptr : buffer.data();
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
