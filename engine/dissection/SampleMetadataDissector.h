#pragma once
#include <memory>

class DDSSample;
class EngineConfig;

// Writes a sample's metadata as the "SampleMetaData" part of its outputs, after its data: the DDS sample
// information, the topic and domain, and for a captured sample the IPv4 and UDP headers. Each group goes through the
// sample's Outputter, so its JSON form follows the configured EnumFormat and its map form is always the text.
class SampleMetadataDissector {
public:
    SampleMetadataDissector() = delete;

    // Writes the three groups, the last entries of the sample, and finishes its map.
    static void FeedOutputter(const std::shared_ptr<DDSSample>& sample, const std::shared_ptr<EngineConfig>& config);

    static void FeedOutputterSampleInfo(const std::shared_ptr<DDSSample>& sample,
                                        const std::shared_ptr<EngineConfig>& config);
    static void FeedOutputterCommonMetadata(const std::shared_ptr<DDSSample>& sample,
                                            const std::shared_ptr<EngineConfig>& config);
    static void FeedOutputterPassiveMetadata(const std::shared_ptr<DDSSample>& sample,
                                             const std::shared_ptr<EngineConfig>& config);
};
