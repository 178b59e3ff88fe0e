#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/DataProcessor.h"
#include "passive/RTPSGuidKey.h"
#include "passive/capture/MessageQueueManager.h"

class DDSSample;
class PassiveEngineDB;
class PassiveParticipantDiscoveryRecord;
class RTPSDataSubMessage;

// Turns each captured participant announcement (SPDP Data(p)) into a participant record, stored the first time its
// GUID is seen, and into one discovery sample of ParticipantDiscoveryType, repetitions included.
class PassiveParticipantDiscoveryProcessor : public DataProcessor {
public:
    // Throws when the internal type cannot be found or laid out.
    PassiveParticipantDiscoveryProcessor(DissectedSampleSink sampleSink, std::shared_ptr<EngineConfig> engineConfig,
                                         std::shared_ptr<EngineDB> engineDB);
    ~PassiveParticipantDiscoveryProcessor() override;

    using DataProcessor::Init;
    void Init(std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> inputQueue);
    // Called with every announcement taken from the queue once it has been processed, also when that failed. Set
    // before the first announcement is queued.
    void OnAnnouncementDone(std::function<void(const RTPSDataSubMessage*)> done);
    void Terminate() override;
    bool CreateBenchmarkLogger() override;
    // Processes one queued announcement; lets no exception out.
    void Operation() override;

    // Decodes the parameter list into the record and word 4 of the key. Wrong lengths are logged and skipped; a
    // list that runs past the payload ends the walk with what was decoded before.
    void ParseMessage(std::span<const std::byte> parameters, const std::shared_ptr<RTPSDataSubMessage>& message,
                      const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record, RTPSGuidKey& key);
    // The domain id that processing the announcement gives its participant's record: that of its (last) domain id
    // parameter, else the record's default. A list that does not decode gives the default too; processing the
    // announcement reports it.
    static int64_t AnnouncedDomainId(const RTPSDataSubMessage& message);
    void FeedOutputterByRecord(const std::shared_ptr<DDSSample>& sample,
                               const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record);

private:
    void Process(const std::shared_ptr<RTPSDataSubMessage>& message);

    PassiveEngineDB& m_passiveEngineDB;
    std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> m_inputQueue;
    std::function<void(const RTPSDataSubMessage*)> m_announcementDone;
};
