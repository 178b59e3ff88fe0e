#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/DDSSampleInfo.h"
#include "dissection/SampleCommonMetadata.h"
#include "dissection/SamplePassiveMetadata.h"

// A sample's metadata: its DDS sample information, topic and domain, and for a captured sample the message that
// carried it (whose IPv4 and UDP headers are reported).
class SampleMetadata {
public:
    SampleMetadata(std::shared_ptr<platform::SampleInfo> sampleInfo, std::string topicName,
                   std::optional<int64_t> domainId, std::shared_ptr<RTPSUserDataMessage> message);
    ~SampleMetadata();
    SampleMetadata(const SampleMetadata&) = delete;
    SampleMetadata& operator=(const SampleMetadata&) = delete;

    // The metadata of a sample a data reader delivered with `info` (domain 0, no message).
    static std::shared_ptr<SampleMetadata> Received(const platform::SampleInfo& info, std::string topicName);
    // The metadata of a captured sample: the sample information starts from platform::SampleInfo::Default() and is
    // overwritten with what the message tells.
    static std::shared_ptr<SampleMetadata> Captured(std::string topicName, std::optional<int64_t> domainId,
                                                    const std::shared_ptr<RTPSUserDataMessage>& message);

    DDSSampleInfo m_sampleInfo;
    SampleCommonMetadata m_commonMetadata;
    SamplePassiveMetadata m_passiveMetadata;
};
