#include "dissection/SampleMetadata.h"

#include "core/Logger.h"

SampleMetadata::SampleMetadata(std::shared_ptr<platform::SampleInfo> sampleInfo, std::string topicName,
                               std::optional<int64_t> domainId, std::shared_ptr<RTPSUserDataMessage> message)
    : m_sampleInfo(std::move(sampleInfo)), m_commonMetadata(std::move(topicName), domainId),
      m_passiveMetadata(std::move(message)) {
    ZLOG_TRACE << "SampleMetadata";
}

SampleMetadata::~SampleMetadata() { ZLOG_TRACE << "~SampleMetadata"; }
