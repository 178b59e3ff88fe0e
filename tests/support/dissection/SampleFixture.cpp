/*
 * Runs the production dissection steps on a value handed in by a test instead of one read from a
 * middleware reader. Dissect pairs the value with metadata built from the topic name, domain,
 * sample info and optional RTPS message, and returns the sample. Wrap turns that into a dissected
 * sample, and DeliverAll passes such samples on to the sink.
 */
#include "support/dissection/SampleFixture.h"

#include "active/ActiveDissectedSample.h"
#include "dissection/DynamicDataDissector.h"
#include "dissection/SampleMetadata.h"

namespace test_dissection {

std::shared_ptr<EngineConfig> MakeConfig() {
    auto config = std::make_shared<EngineConfig>();
    config->m_enableJsonOutput = true;
    config->m_enableMapOutput = true;
    // The bit map must agree with the two switches above: both outputs are enabled, and both are
    // requested.
    config->m_dissectionBitMap = DissectionBitMap(DissectionBitMap::FLAT_MAP | DissectionBitMap::JSON_OBJECT);
    return config;
}

TestProcessor::TestProcessor(platform::TypePtr type, std::shared_ptr<EngineConfig> config, DissectedSampleSink sink,
                             std::shared_ptr<EngineDB> engineDB)
    : DataProcessor(type->Name(), type, std::move(sink), std::move(config), std::move(engineDB)) {}

platform::SampleInfo TestProcessor::ActiveSampleInfo() {
    platform::SampleInfo info = platform::SampleInfo::Default();
    info.sampleState = platform::NOT_READ_SAMPLE_STATE;
    info.viewState = platform::NEW_VIEW_STATE;
    info.instanceState = platform::ALIVE_INSTANCE_STATE;
    info.validData = true;
    // Fixed times and sequence numbers keep the dissected metadata the same on every run.
    info.sourceTimestamp = {1700000000, 123456000};
    info.receptionTimestamp = {1700000001, 500000};
    info.publicationSequenceNumber = {0, 1};
    info.receptionSequenceNumber = {0, 1};
    return info;
}

std::shared_ptr<DDSSample> TestProcessor::Dissect(const platform::DynamicData& value,
                                                  std::shared_ptr<RTPSUserDataMessage> message,
                                                  const platform::SampleInfo& info,
                                                  std::shared_ptr<DDSSample>* partial) {
    // The info is copied into shared ownership, so the metadata does not depend on the caller's
    // reference.
    auto metadata = std::make_shared<SampleMetadata>(std::make_shared<platform::SampleInfo>(info), topicName,
                                                     domainId, std::move(message));
    if (partial == nullptr) {
        return DissectSample(value.View(), std::move(metadata));
    }
    // The same steps, keeping the sample so that a test can look at what a failed walk left in it.
    return AssembleSample(std::move(metadata), [&](const std::shared_ptr<DDSSample>& sample) {
        *partial = sample;
        // Constructing the dissector performs the walk. The sample was stored in *partial just
        // before, so it stays reachable if this throws.
        const DynamicDataDissector dissector(value.View(), sample, m_engineConfig);
    });
}

void TestProcessor::DeliverAll(const std::vector<std::shared_ptr<DissectedSample>>& samples) {
    for (const auto& sample : samples) {
        DeliverSample(sample);
    }
}

std::shared_ptr<DissectedSample> Wrap(std::shared_ptr<DDSSample> sample, DataProcessor* processor,
                                      DissectedSampleDataType dataType) {
    // The sample's ownership is shared with the result, but the processor goes in as a plain
    // pointer.
    return std::make_shared<ActiveDissectedSample>(std::move(sample), processor, dataType);
}

} // namespace test_dissection
