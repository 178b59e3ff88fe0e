#pragma once
// Builds dissected samples the way the engines' processors do, for tests of dissection, metadata and the sink.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/EngineConfig.h"
#include "core/DDSSample.h"
#include "core/DataProcessor.h"
#include "core/DissectedSample.h"
#include "platform/data/DynamicData.h"
#include "platform/sample/SampleInfo.h"

class RTPSUserDataMessage;

namespace test_dissection {

// A configuration with both outputs on and the default value formats; change what a test needs.
std::shared_ptr<EngineConfig> MakeConfig();

// A processor of one type that hands samples to the given sink.
class TestProcessor : public DataProcessor {
public:
    TestProcessor(platform::TypePtr type, std::shared_ptr<EngineConfig> config, DissectedSampleSink sink = {},
                  std::shared_ptr<EngineDB> engineDB = nullptr);

    bool CreateBenchmarkLogger() override { return false; }
    void Operation() override {}
    void Terminate() override {}

    // Dissects value with its metadata into a new sample; the walk's exception propagates, leaving the sample's
    // partial outputs in *partial when given.
    std::shared_ptr<DDSSample> Dissect(const platform::DynamicData& value,
                                       std::shared_ptr<RTPSUserDataMessage> message = nullptr,
                                       const platform::SampleInfo& info = ActiveSampleInfo(),
                                       std::shared_ptr<DDSSample>* partial = nullptr);
    // Hands the samples to the sink one after another, as a processor's Operation does.
    void DeliverAll(const std::vector<std::shared_ptr<DissectedSample>>& samples);

    static platform::SampleInfo ActiveSampleInfo();
    std::string topicName = "T";
    std::optional<int64_t> domainId = 0;
};

// A user-data or discovery sample of the active engine's kind.
std::shared_ptr<DissectedSample> Wrap(std::shared_ptr<DDSSample> sample, DataProcessor* processor,
                                      DissectedSampleDataType dataType = USER_DATA);

} // namespace test_dissection
