#pragma once
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

#include "core/EngineDB.h"
#include "passive/PipelineActivity.h"
#include "passive/PipelineCounters.h"
#include "passive/RTPSGuidKey.h"

class PassiveEndPointDiscoveryRecord;
class PassiveParticipantDiscoveryRecord;
class PassiveUserDataProcessor;

// What the passive engine learned from discovery traffic: the announced data writers and the discovered participants
// under their GUID keys, and the one user-data processor of each type name, which this database owns.
//
// Lock order: m_recordsMutex before m_processorsMutex whenever both are held. Records are never removed one by one:
// a writer's record is replaced when it is announced again, a participant's first record stays, and a processor
// serves every writer of its type until Terminate.
class PassiveEngineDB : public EngineDB {
public:
    using EndpointRecords = std::map<RTPSGuidKey, std::shared_ptr<PassiveEndPointDiscoveryRecord>>;

    PassiveEngineDB(std::shared_ptr<EngineConfig> engineConfig, DissectedSampleSink sampleSink);
    ~PassiveEngineDB() override;

    // Stores the record, replacing one stored under the same key (the caller reports the replacement).
    void InsertEndpointDiscoveryRecord(const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record,
                                       const RTPSGuidKey& key);
    // Stores the record when the key is free; the first record of a participant stays.
    void InsertParticipantDiscoveryRecord(const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record,
                                          const RTPSGuidKey& key);
    // Registers the processor under its type name when the name is free; a second one is logged and dropped.
    void InsertPassiveUserDataProcessor(const std::shared_ptr<PassiveUserDataProcessor>& processor);

    std::shared_ptr<PassiveEndPointDiscoveryRecord> GetEndpointDiscoveryRecordByKey(const RTPSGuidKey& key) const;
    std::shared_ptr<PassiveParticipantDiscoveryRecord> GetParticipantDiscoveryRecordByKey(const RTPSGuidKey& key) const;
    // The processor of the type that the writer's newest record names; empty when the writer or the processor is
    // unknown.
    std::shared_ptr<PassiveUserDataProcessor> GetPassiveUserDataProcessor(const RTPSGuidKey& writerKey) const;
    // A copy of the writer map, in key order; the records themselves are shared.
    EndpointRecords GetEndpointDiscoveryRecords() const;

    bool IsEndpointDiscoveryRecordExists(const RTPSGuidKey& key) const;
    bool IsParticipantDiscoveryRecordExists(const RTPSGuidKey& key) const;
    bool IsPassiveUserDataProcessorExists(const std::string& typeName) const;

    // Whether no user-data processor holds a queued message. Samples waiting in the host's polling queue are not
    // pipeline work and do not count.
    bool isIdle() const;
    // Messages queued for the user-data processors, all together.
    size_t QueuedUserData() const;

    // Releases every record and processor (and with them the processors' queues). Called after the engine's pools
    // are joined, since queued runs refer to their processors without owning them.
    void Terminate();

    // The run counter of every stage of the engine's pipeline.
    PipelineActivity& Activity() { return m_activity; }
    // What the stages delivered and dropped so far.
    PipelineCounters& Counters() { return m_counters; }

private:
    EndpointRecords m_endpointDiscoveryRecords;
    std::map<RTPSGuidKey, std::shared_ptr<PassiveParticipantDiscoveryRecord>> m_participantDiscoveryRecords;
    mutable std::shared_mutex m_recordsMutex;
    std::map<std::string, std::shared_ptr<PassiveUserDataProcessor>> m_passiveUserDataProcessors;
    mutable std::shared_mutex m_processorsMutex;
    PipelineActivity m_activity;
    PipelineCounters m_counters;
};
