#pragma once
#include <memory>

class RTPSUserDataMessage;

// The captured message that carried a sample; empty for samples that were not captured.
class SamplePassiveMetadata {
public:
    explicit SamplePassiveMetadata(std::shared_ptr<RTPSUserDataMessage> message) : m_message(std::move(message)) {}

    std::shared_ptr<RTPSUserDataMessage> m_message;
};
