#pragma once
#include <memory>

#include "core/DissectedSample.h"

class PassiveEndPointDiscoveryRecord;
class RTPSUserDataMessage;

// A sample the passive engine decoded from captured traffic: user data (with the message it came from and the
// discovery record of its writer) or a participant or endpoint discovery record.
class PassiveDissectedSample : public DissectedSample {
public:
    PassiveDissectedSample(std::shared_ptr<DDSSample> sample, DataProcessor* processor,
                           DissectedSampleDataType dataType, std::shared_ptr<RTPSUserDataMessage> message = nullptr,
                           std::shared_ptr<PassiveEndPointDiscoveryRecord> writerRecord = nullptr)
        : DissectedSample(std::move(sample), processor, dataType), m_message(std::move(message)),
          m_writerRecord(std::move(writerRecord)) {}

    int32_t Type() const override { return 1; }

    std::shared_ptr<RTPSUserDataMessage> m_message;
    std::shared_ptr<PassiveEndPointDiscoveryRecord> m_writerRecord;
};
