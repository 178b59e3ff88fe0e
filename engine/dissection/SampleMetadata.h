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

    DDSSampleInfo m_sampleInfo;
    SampleCommonMetadata m_commonMetadata;
    SamplePassiveMetadata m_passiveMetadata;
};
