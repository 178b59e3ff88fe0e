#include "core/DissectedSample.h"

#include "core/DDSSample.h"
#include "core/DataProcessor.h"
#include "core/Logger.h"

DissectedSample::DissectedSample(std::shared_ptr<DDSSample> sample, DataProcessor* processor,
                                 DissectedSampleDataType dataType)
    : m_sample(std::move(sample)), m_processor(processor), m_dataType(dataType) {
    if (processor != nullptr) {
        m_typeName = processor->typeName;
        m_bufferMaxSize = processor->totalSize;
    }
}

DissectedSample::~DissectedSample() { ZLOG_TRACE << "~DissectedSample"; }

std::string DissectedSample::JsonText() const {
    return m_sample->m_outputter.m_sampleJson.dump(-1, ' ', false, OrderedJson::error_handler_t::strict);
}

std::map<std::string, std::string> DissectedSample::Map() const { return m_sample->m_outputter.m_outputMap; }

const uint8_t* DissectedSample::Buffer() const {
    const std::vector<uint8_t>& buffer = m_sample->m_outputter.m_buffer;
    return buffer.empty() ? nullptr : buffer.data();
}
