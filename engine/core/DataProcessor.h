#pragma once
#include <memory>
#include <string>

#include "core/DissectedSampleSink.h"
#include "dissection/TypeProcessor.h"

class DDSSample;
class EngineConfig;
class EngineDB;
class SampleMetadata;

namespace platform {
class DataView;
}

// Base of the processors that turn input of one DDS type into dissected samples: the layout of the type (its
// TypeProcessor part), the engine's configuration, database and sample sink.
class DataProcessor : public TypeProcessor {
public:
    // Throws what the TypeProcessor part throws for a type it cannot lay out.
    DataProcessor(std::string typeName, platform::TypePtr dynamicType, DissectedSampleSink sampleSink,
                  std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB);
    virtual ~DataProcessor();

    virtual bool CreateBenchmarkLogger() = 0;
    // Processes one unit of input (a reader's data-available event, one queued message) into samples for the sink.
    virtual void Operation() = 0;
    virtual void Init() {}
    virtual void Terminate() = 0;

protected:
    // Dissects one sample of this processor's type with its metadata: its data as "SampleData", then the metadata as
    // "SampleMetaData", into a new DDSSample. Throws what the dissection throws (the sample is then to be dropped).
    std::shared_ptr<DDSSample> DissectSample(const platform::DataView& value, std::shared_ptr<SampleMetadata> metadata);

    // Hands one sample to the sink. A failure of the sink is logged with the sample's type and does not leave this
    // call, so that the rest of a batch is still delivered and the worker thread survives.
    void DeliverSample(std::shared_ptr<DissectedSample> sample);

    std::shared_ptr<EngineConfig> m_engineConfig;
    DissectedSampleSink m_sampleSink;
    std::shared_ptr<EngineDB> m_engineDB;
};
