#include "core/DataProcessor.h"

#include <exception>

#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/DynamicDataDissector.h"
#include "dissection/SampleMetadataDissector.h"

DataProcessor::DataProcessor(std::string typeName, platform::TypePtr dynamicType, DissectedSampleSink sampleSink,
                             std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB)
    : TypeProcessor(std::move(typeName), std::move(dynamicType), engineConfig),
      m_engineConfig(std::move(engineConfig)), m_sampleSink(std::move(sampleSink)), m_engineDB(std::move(engineDB)) {
    ZLOG_DEBUG << "DataProcessor for TypeName " << this->typeName;
}

DataProcessor::~DataProcessor() { ZLOG_TRACE << "~DataProcessor" << " - " << typeName; }

void DataProcessor::DeliverSample(std::shared_ptr<DissectedSample> sample) {
    try {
        m_sampleSink(std::move(sample), this);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "DeliverSample error handing a sample of type " << typeName << " to the sink : "
                   << error.what();
    } catch (...) {
        ZLOG_ERROR << "DeliverSample error handing a sample of type " << typeName
                   << " to the sink : unknown exception";
    }
}

std::shared_ptr<DDSSample> DataProcessor::DissectSample(const platform::DataView& value,
                                                       std::shared_ptr<SampleMetadata> metadata) {
    return AssembleSample(std::move(metadata), [&](const std::shared_ptr<DDSSample>& sample) {
        const DynamicDataDissector dissector(value, sample, m_engineConfig);
    });
}

std::shared_ptr<DDSSample> DataProcessor::NewSample(std::shared_ptr<SampleMetadata> metadata) const {
    return std::make_shared<DDSSample>(totalSize, std::move(metadata), &columns, m_engineConfig);
}

void DataProcessor::FinishSample(const std::shared_ptr<DDSSample>& sample) const {
    SampleMetadataDissector::FeedOutputter(sample, m_engineConfig);
}
