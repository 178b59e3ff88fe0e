#pragma once
#include <map>
#include <set>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/EngineDB.h"
#include <array>
#include <atomic>
#include <cstdint>

#include "passive/ParticipantLeases.h"
#include "passive/PipelineActivity.h"
#include "passive/PipelineCounters.h"
#include "passive/RTPSGuidKey.h"
#include "passive/RecordAges.h"
#include "passive/UnknownTypeWarnings.h"
#include "passive/capture/RepeatedRecords.h"

class PassiveDiscoveryRecord;
class PassiveEndPointDiscoveryRecord;
class PassiveParticipantDiscoveryRecord;
class PassiveUserDataProcessor;

// What the passive engine learned from discovery traffic: the announced data writers and the discovered participants
// under their GUID keys, and the one user-data processor of each type name, which this database owns.
//
// Lock order: m_recordsMutex before m_processorsMutex whenever both are held. A writer's record is replaced when it
// is announced again, a participant's first record stays, and a processor serves every writer of its type until
// Terminate. Anyone on the network can announce participants and writers, so each record map holds at most its
// maximum: a new record beyond it evicts the oldest one (a warning the first time, a count always). A participant's
// records (its own and its endpoints') go when it is seen to end: disposed, unregistered, or its lease over.
class PassiveEngineDB : public EngineDB {
public:
    using EndpointRecords = std::map<RTPSGuidKey, std::shared_ptr<PassiveEndPointDiscoveryRecord>>;

    static constexpr size_t MAX_PARTICIPANT_RECORDS = 16384;
    static constexpr size_t MAX_ENDPOINT_RECORDS = 16384;

    PassiveEngineDB(std::shared_ptr<EngineConfig> engineConfig, DissectedSampleSink sampleSink);
    ~PassiveEngineDB() override;

    // Stores the record, replacing one stored under the same key (the caller reports the replacement).
    void InsertEndpointDiscoveryRecord(const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record,
                                       const RTPSGuidKey& key);
    // Stores the record when the key is free; the first record of a participant stays.
    void InsertParticipantDiscoveryRecord(const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record,
                                          const RTPSGuidKey& key);
    // The participant with this GUID prefix (words 1 to 3 of its keys) ended: from now on its writers are unknown
    // to the router, and its records and its endpoints' go at the next EraseEndedParticipantsNotSeenInCapture.
    // (Messages routed before may still be queued for decoding, which reads the records.)
    void EndParticipant(const std::array<uint32_t, 3>& prefixWords);
    // The router met an announcement of the participant with this GUID prefix: one that had been disposed before it
    // in capture order is alive again.
    void ParticipantAnnounced(const std::array<uint32_t, 3>& prefixWords);
    // Whether the participant with this GUID prefix is stored under its participant entity id, with this domain id,
    // and has not ended: an announcement of it with that domain changes nothing that its endpoints' and writers'
    // samples get.
    bool KnowsParticipant(const std::array<uint32_t, 3>& prefixWords, int64_t domainId) const;
    // The writer's newest announcement names a type that no loaded file defines: its data is not decoded (with an
    // older mapping) until an announcement maps it again.
    void WriterAnnouncedWithUnknownType(const RTPSGuidKey& writerKey);
    bool IsWriterOfUnknownType(const RTPSGuidKey& writerKey) const;
    // A stored participant announced itself at `captureTime` with that lease (nanoseconds; negative: infinite);
    // participants whose lease ended before `captureTime` end.
    void ParticipantSeen(const RTPSGuidKey& key, int64_t captureTime, int64_t leaseDuration);
    // Removes the records of the participants that ended, but keeps those announced since StartCapture, so that the
    // host can still query what a capture file announced once it has been read; called when the pipeline is idle.
    void EraseEndedParticipantsNotSeenInCapture();
    // A capture file starts: forgets which participants were announced so far.
    void StartCapture();
    bool HasEndedParticipants() const;
    // Records dropped so far because their map was full.
    uint64_t EvictedRecords() const { return m_evictedEndpoints.load() + m_evictedParticipants.load(); }
    // Registers the processor under its type name when the name is free; a second one is logged and dropped.
    void InsertPassiveUserDataProcessor(const std::shared_ptr<PassiveUserDataProcessor>& processor);

    std::shared_ptr<PassiveEndPointDiscoveryRecord> GetEndpointDiscoveryRecordByKey(const RTPSGuidKey& key) const;
    std::shared_ptr<PassiveParticipantDiscoveryRecord> GetParticipantDiscoveryRecordByKey(const RTPSGuidKey& key) const;
    // The processor of the type that the writer's newest record names; empty when the writer or the processor is
    // unknown, or the writer's newest announcement names an unknown type.
    // Null also once the writer's participant ended, unless `evenAfterItsEnd` (data routed before the end).
    std::shared_ptr<PassiveUserDataProcessor> GetPassiveUserDataProcessor(const RTPSGuidKey& writerKey,
                                                                          bool evenAfterItsEnd = false) const;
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

    // The warnings about malformed announcements, written the first few times per reason and sending participant.
    RepeatedRecords& MalformedTrafficWarnings() { return m_malformedTrafficWarnings; }
    // The errors about data writers of types the engine cannot use, written once per (topic, type) pair.
    UnknownTypeWarnings& WritersOfUnknownTypes() { return m_writersOfUnknownTypes; }

    // Counted under PipelineCounters::HANDLER_ERRORS.
    void HandlerFailed(const DissectedSample& sample) override;

    // The run counter of every stage of the engine's pipeline.
    PipelineActivity& Activity() { return m_activity; }
    // What the stages delivered and dropped so far.
    PipelineCounters& Counters() { return m_counters; }
    // A live capture cannot be held back: from its start on, the stages drop what arrives beyond their bounds
    // instead of queuing it (a capture file's reading waits for room instead).
    void StartDroppingAtBounds() { m_dropsAtBounds.store(true, std::memory_order_relaxed); }
    bool DropsAtBounds() const { return m_dropsAtBounds.load(std::memory_order_relaxed); }

private:
    // Under m_recordsMutex held exclusively; the removed records go to `removed`, to be released after the lock.
    void EraseParticipant(const std::array<uint32_t, 3>& prefixWords,
                          std::vector<std::shared_ptr<PassiveDiscoveryRecord>>& removed);

    EndpointRecords m_endpointDiscoveryRecords;
    std::map<RTPSGuidKey, std::shared_ptr<PassiveParticipantDiscoveryRecord>> m_participantDiscoveryRecords;
    mutable std::shared_mutex m_recordsMutex;
    RecordAges m_endpointAges;
    RecordAges m_participantAges;
    ParticipantLeases m_leases;
    std::set<std::array<uint32_t, 3>> m_endedParticipants;
    std::set<std::array<uint32_t, 3>> m_disposedParticipants; // ended by their own disposal (a subset of the above)
    std::set<std::array<uint32_t, 3>> m_seenInCapture; // stored participants announced since StartCapture
    std::set<RTPSGuidKey> m_writersOfUnknownType; // at most MAX_ENDPOINT_RECORDS
    std::atomic<uint64_t> m_evictedEndpoints{0};
    std::atomic<uint64_t> m_evictedParticipants{0};
    std::map<std::string, std::shared_ptr<PassiveUserDataProcessor>> m_passiveUserDataProcessors;
    mutable std::shared_mutex m_processorsMutex;
    PipelineActivity m_activity;
    PipelineCounters m_counters;
    RepeatedRecords m_malformedTrafficWarnings;
    UnknownTypeWarnings m_writersOfUnknownTypes;
    std::atomic<bool> m_dropsAtBounds{false};
};
