#pragma once
#include <memory>

#include "core/DissectedSample.h"

class PassiveDiscoveryRecord;
class RTPSUserDataMessage;

// A sample the passive engine decoded from captured traffic: user data, or a participant or endpoint announcement.
// It keeps the captured message and the discovery record of its source (for user data, the writer's record) alive
// as long as it lives; nothing reads them back.
class PassiveDissectedSample : public DissectedSample {
public:
    PassiveDissectedSample(std::shared_ptr<DDSSample> sample, DataProcessor* processor,
                           DissectedSampleDataType dataType, std::shared_ptr<RTPSUserDataMessage> message = nullptr,
                           std::shared_ptr<PassiveDiscoveryRecord> discoveryRecord = nullptr)
        : DissectedSample(std::move(sample), processor, dataType), m_message(std::move(message)),
          m_discoveryRecord(std::move(discoveryRecord)) {}

    int32_t Type() const override { return 1; }

    std::shared_ptr<RTPSUserDataMessage> m_message;
    std::shared_ptr<PassiveDiscoveryRecord> m_discoveryRecord;
};
