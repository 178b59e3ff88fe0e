#include "core/DDSSample.h"

#include "core/Logger.h"
#include "dissection/SampleMetadata.h"

DDSSample::DDSSample(uint64_t bufferSize, std::shared_ptr<SampleMetadata> metadata,
                     const std::vector<Column*>* columns, std::shared_ptr<EngineConfig> engineConfig)
    : m_columns(columns), m_bufferSize(bufferSize), m_metadata(std::move(metadata)),
      m_outputter(bufferSize, columns, engineConfig), m_engineConfig(std::move(engineConfig)) {}

DDSSample::~DDSSample() { ZLOG_TRACE << "~DDSSample"; }
