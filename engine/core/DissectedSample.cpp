#include "core/DissectedSample.h"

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
