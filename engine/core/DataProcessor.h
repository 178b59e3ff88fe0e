#pragma once
#include <memory>
#include <string>
#include <type_traits>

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

    // Assembles one sample of this processor's type, the way every sample of the engine is made: a new DDSSample
    // with the metadata, the values `fill` writes into it as "SampleData" (nothing, for a sample known by its
    // metadata only), then the metadata as "SampleMetaData". A `fill` that returns false abandons the sample: the
    // result is then empty. Throws what `fill` and the metadata block throw.
    template <class Fill>
    std::shared_ptr<DDSSample> AssembleSample(std::shared_ptr<SampleMetadata> metadata, Fill&& fill) {
        std::shared_ptr<DDSSample> sample = NewSample(std::move(metadata));
        if constexpr (std::is_same_v<std::invoke_result_t<Fill&, const std::shared_ptr<DDSSample>&>, bool>) {
            if (!fill(sample)) {
                return nullptr;
            }
        } else {
            fill(sample);
        }
        FinishSample(sample);
        return sample;
    }

protected:
    // AssembleSample with the sample's data as its values. Throws what the dissection throws (the sample is then to
    // be dropped).
    std::shared_ptr<DDSSample> DissectSample(const platform::DataView& value, std::shared_ptr<SampleMetadata> metadata);

    // Hands one sample to the sink. A failure of the sink is logged with the sample's type and does not leave this
    // call, so that the rest of a batch is still delivered and the worker thread survives.
    void DeliverSample(std::shared_ptr<DissectedSample> sample);

    std::shared_ptr<EngineConfig> m_engineConfig;
    DissectedSampleSink m_sampleSink;
    std::shared_ptr<EngineDB> m_engineDB;

private:
    std::shared_ptr<DDSSample> NewSample(std::shared_ptr<SampleMetadata> metadata) const;
    void FinishSample(const std::shared_ptr<DDSSample>& sample) const;
};
