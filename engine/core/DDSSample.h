#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dissection/Outputter.h"

class Column;
class EngineConfig;
class SampleMetadata;

// One sample being dissected: the column list of its type (owned by the producing processor), the size of its
// fixed-layout buffer, its metadata, and the Outputter that receives its JSON document and flat map. Written by one
// worker thread until it reaches the sample sink, only read afterwards.
class DDSSample {
public:
    DDSSample(uint64_t bufferSize, std::shared_ptr<SampleMetadata> metadata, const std::vector<Column*>* columns,
              std::shared_ptr<EngineConfig> engineConfig);
    ~DDSSample();
    DDSSample(const DDSSample&) = delete;
    DDSSample& operator=(const DDSSample&) = delete;

    const std::vector<Column*>* m_columns;
    uint64_t m_bufferSize;
    std::shared_ptr<SampleMetadata> m_metadata;
    Outputter m_outputter;
    std::shared_ptr<EngineConfig> m_engineConfig;
};
