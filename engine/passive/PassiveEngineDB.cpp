#include "passive/PassiveEngineDB.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/Logger.h"
#include "passive/PassiveEndPointDiscoveryRecord.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/PassiveUserDataProcessor.h"

PassiveEngineDB::PassiveEngineDB(std::shared_ptr<EngineConfig> engineConfig, DissectedSampleSink sampleSink)
    : EngineDB(std::move(engineConfig), std::move(sampleSink)) {
    ZLOG_DEBUG << "PassiveEngineDB";
}

PassiveEngineDB::~PassiveEngineDB() = default;

void PassiveEngineDB::InsertEndpointDiscoveryRecord(const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record,
                                                    const RTPSGuidKey& key) {
    ZLOG_DEBUG << "InsertEndpointDiscoveryRecord" << " For GUID 0x" << record->m_guid;
    std::shared_ptr<PassiveEndPointDiscoveryRecord> evicted;
    {
        const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
        m_endpointDiscoveryRecords[key] = record;
        m_writersOfUnknownType.erase(key);
        m_endpointAges.Add(key);
        if (m_endpointDiscoveryRecords.size() > MAX_ENDPOINT_RECORDS) {
            const RTPSGuidKey oldest = *m_endpointAges.Oldest();
            const auto found = m_endpointDiscoveryRecords.find(oldest);
            evicted = found->second;
            m_endpointDiscoveryRecords.erase(found);
            m_endpointAges.Remove(oldest);
        }
    }
    if (evicted && m_evictedEndpoints++ == 0) {
        ZLOG_WARNING << "More than " << MAX_ENDPOINT_RECORDS << " data writers and readers announced: the oldest "
                     << "records are dropped, first 0x" << evicted->m_guid << " (counted in the capture summary)";
    }
}

void PassiveEngineDB::InsertParticipantDiscoveryRecord(
    const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record, const RTPSGuidKey& key) {
    ZLOG_DEBUG << "InsertParticipantDiscoveryRecord" << " For GUID 0x" << record->m_participantGuid;
    std::shared_ptr<PassiveParticipantDiscoveryRecord> evicted;
    {
        const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
        if (!m_participantDiscoveryRecords.emplace(key, record).second) {
            ZLOG_DEBUG << "Data(p) 0x" << record->m_participantGuid << " already in DB";
            return;
        }
        ZLOG_INFO << "Inserted a new Data(p) 0x" << record->m_participantGuid << " to DB";
        m_participantAges.Add(key);
        if (m_participantDiscoveryRecords.size() > MAX_PARTICIPANT_RECORDS) {
            const RTPSGuidKey oldest = *m_participantAges.Oldest();
            const auto found = m_participantDiscoveryRecords.find(oldest);
            evicted = found->second;
            m_participantDiscoveryRecords.erase(found);
            m_participantAges.Remove(oldest);
            m_leases.Remove(PrefixWordsOf(oldest));
        }
    }
    if (evicted && m_evictedParticipants++ == 0) {
        ZLOG_WARNING << "More than " << MAX_PARTICIPANT_RECORDS << " participants announced: the oldest records are "
                     << "dropped, first 0x" << evicted->m_participantGuid << " (counted in the capture summary)";
    }
}

void PassiveEngineDB::EndParticipant(const std::array<uint32_t, 3>& prefixWords) {
    std::vector<std::shared_ptr<PassiveDiscoveryRecord>> removed; // released outside the lock: destructors log
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    m_leases.Remove(prefixWords);
    if (m_endedParticipants.size() >= MAX_PARTICIPANT_RECORDS) {
        EraseParticipant(prefixWords, removed); // the pending set stays bounded
    } else {
        m_endedParticipants.insert(prefixWords);
        m_disposedParticipants.insert(prefixWords);
    }
}

void PassiveEngineDB::ParticipantAnnounced(const std::array<uint32_t, 3>& prefixWords) {
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    if (m_disposedParticipants.erase(prefixWords) != 0) {
        m_endedParticipants.erase(prefixWords); // alive again
    }
}

bool PassiveEngineDB::KnowsParticipant(const std::array<uint32_t, 3>& prefixWords, int64_t domainId) const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    const auto found = m_participantDiscoveryRecords.find(MakeRTPSGuidKey(prefixWords, PARTICIPANT_ENTITY_ID));
    return found != m_participantDiscoveryRecords.end() && found->second->m_domainId == domainId &&
           !m_endedParticipants.contains(prefixWords);
}

void PassiveEngineDB::WriterAnnouncedWithUnknownType(const RTPSGuidKey& writerKey) {
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    if (m_writersOfUnknownType.size() >= MAX_ENDPOINT_RECORDS && !m_writersOfUnknownType.contains(writerKey)) {
        m_writersOfUnknownType.erase(m_writersOfUnknownType.begin()); // bounded like the records it stands beside
    }
    m_writersOfUnknownType.insert(writerKey);
}

bool PassiveEngineDB::IsWriterOfUnknownType(const RTPSGuidKey& writerKey) const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    return m_writersOfUnknownType.contains(writerKey);
}

void PassiveEngineDB::ParticipantSeen(const RTPSGuidKey& key, int64_t captureTime, int64_t leaseDuration) {
    const ParticipantLeases::Prefix prefix = PrefixWordsOf(key);
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    // A disposed participant comes back only through ParticipantAnnounced, in capture order: this announcement may
    // have been captured before the disposal.
    if (!m_disposedParticipants.contains(prefix)) {
        m_endedParticipants.erase(prefix); // alive again
    }
    if (m_participantDiscoveryRecords.contains(key)) {
        m_seenInCapture.insert(prefix);
        if (leaseDuration < 0) {
            m_leases.Remove(prefix);
        } else {
            m_leases.Renew(prefix, captureTime + leaseDuration);
        }
    }
    for (const ParticipantLeases::Prefix& expired : m_leases.Expire(captureTime)) {
        ZLOG_DEBUG << "The lease of a participant ended: its discovery records go";
        m_endedParticipants.insert(expired);
    }
}

void PassiveEngineDB::EraseEndedParticipantsNotSeenInCapture() {
    std::vector<std::shared_ptr<PassiveDiscoveryRecord>> removed;
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    for (auto prefix = m_endedParticipants.begin(); prefix != m_endedParticipants.end();) {
        if (m_seenInCapture.contains(*prefix)) {
            ++prefix;
            continue;
        }
        EraseParticipant(*prefix, removed);
        prefix = m_endedParticipants.erase(prefix);
    }
}

void PassiveEngineDB::StartCapture() {
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    m_seenInCapture.clear();
}

bool PassiveEngineDB::HasEndedParticipants() const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    return !m_endedParticipants.empty();
}

void PassiveEngineDB::EraseParticipant(const std::array<uint32_t, 3>& prefixWords,
                                       std::vector<std::shared_ptr<PassiveDiscoveryRecord>>& removed) {
    const RTPSGuidKey first(prefixWords[0], prefixWords[1], prefixWords[2], 0);
    const RTPSGuidKey last(prefixWords[0], prefixWords[1], prefixWords[2], UINT32_MAX);
    m_leases.Remove(prefixWords);
    m_disposedParticipants.erase(prefixWords);
    for (auto found = m_participantDiscoveryRecords.lower_bound(first);
         found != m_participantDiscoveryRecords.end() && found->first <= last;) {
        removed.push_back(found->second);
        m_participantAges.Remove(found->first);
        found = m_participantDiscoveryRecords.erase(found);
    }
    for (auto found = m_endpointDiscoveryRecords.lower_bound(first);
         found != m_endpointDiscoveryRecords.end() && found->first <= last;) {
        removed.push_back(found->second);
        m_endpointAges.Remove(found->first);
        found = m_endpointDiscoveryRecords.erase(found);
    }
    m_writersOfUnknownType.erase(m_writersOfUnknownType.lower_bound(first), m_writersOfUnknownType.upper_bound(last));
}

void PassiveEngineDB::InsertPassiveUserDataProcessor(const std::shared_ptr<PassiveUserDataProcessor>& processor) {
    ZLOG_DEBUG << "InsertPassiveUserDataProcessor" << " for TypeName = " << processor->typeName;
    const std::unique_lock<std::shared_mutex> lock(m_processorsMutex);
    if (!m_passiveUserDataProcessors.emplace(processor->typeName, processor).second) {
        ZLOG_DEBUG << "PassiveUserDataProcessor to TypeName  = " << processor->typeName
                   << " already exists in DB. Ignoring record";
    }
}

std::shared_ptr<PassiveEndPointDiscoveryRecord>
PassiveEngineDB::GetEndpointDiscoveryRecordByKey(const RTPSGuidKey& key) const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    const auto found = m_endpointDiscoveryRecords.find(key);
    return found == m_endpointDiscoveryRecords.end() ? nullptr : found->second;
}

std::shared_ptr<PassiveParticipantDiscoveryRecord>
PassiveEngineDB::GetParticipantDiscoveryRecordByKey(const RTPSGuidKey& key) const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    const auto found = m_participantDiscoveryRecords.find(key);
    return found == m_participantDiscoveryRecords.end() ? nullptr : found->second;
}

std::shared_ptr<PassiveUserDataProcessor>
PassiveEngineDB::GetPassiveUserDataProcessor(const RTPSGuidKey& writerKey, bool evenAfterItsEnd) const {
    // A read: both locks shared, so routers on several threads do not wait for each other.
    const std::shared_lock<std::shared_mutex> recordsLock(m_recordsMutex);
    const auto record = m_endpointDiscoveryRecords.find(writerKey);
    if (record == m_endpointDiscoveryRecords.end() ||
        (!evenAfterItsEnd && m_endedParticipants.contains(PrefixWordsOf(writerKey))) ||
        (!m_writersOfUnknownType.empty() && m_writersOfUnknownType.contains(writerKey))) {
        return nullptr;
    }
    const std::shared_lock<std::shared_mutex> processorsLock(m_processorsMutex);
    const auto processor = m_passiveUserDataProcessors.find(record->second->m_typeName);
    return processor == m_passiveUserDataProcessors.end() ? nullptr : processor->second;
}

PassiveEngineDB::EndpointRecords PassiveEngineDB::GetEndpointDiscoveryRecords() const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    return m_endpointDiscoveryRecords;
}

bool PassiveEngineDB::IsEndpointDiscoveryRecordExists(const RTPSGuidKey& key) const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    return m_endpointDiscoveryRecords.contains(key);
}

bool PassiveEngineDB::IsParticipantDiscoveryRecordExists(const RTPSGuidKey& key) const {
    const std::shared_lock<std::shared_mutex> lock(m_recordsMutex);
    return m_participantDiscoveryRecords.contains(key);
}

bool PassiveEngineDB::IsPassiveUserDataProcessorExists(const std::string& typeName) const {
    const std::shared_lock<std::shared_mutex> lock(m_processorsMutex);
    return m_passiveUserDataProcessors.contains(typeName);
}

bool PassiveEngineDB::isIdle() const {
    const std::shared_lock<std::shared_mutex> lock(m_processorsMutex);
    for (const auto& [typeName, processor] : m_passiveUserDataProcessors) {
        if (processor->HasQueuedMessages()) {
            return false;
        }
    }
    return true;
}

size_t PassiveEngineDB::QueuedUserData() const {
    const std::shared_lock<std::shared_mutex> lock(m_processorsMutex);
    size_t queued = 0;
    for (const auto& [typeName, processor] : m_passiveUserDataProcessors) {
        queued += processor->QueuedMessages();
    }
    return queued;
}

void PassiveEngineDB::Terminate() {
    ZLOG_DEBUG << "Terminate";
    std::map<std::string, std::shared_ptr<PassiveUserDataProcessor>> processors;
    EndpointRecords endpoints;
    std::map<RTPSGuidKey, std::shared_ptr<PassiveParticipantDiscoveryRecord>> participants;
    {
        const std::unique_lock<std::shared_mutex> recordsLock(m_recordsMutex);
        const std::unique_lock<std::shared_mutex> processorsLock(m_processorsMutex);
        processors.swap(m_passiveUserDataProcessors);
        m_participantAges.Clear();
        m_endpointAges.Clear();
        m_leases.Clear();
        m_endedParticipants.clear();
        m_disposedParticipants.clear();
        m_writersOfUnknownType.clear();
        participants.swap(m_participantDiscoveryRecords);
        endpoints.swap(m_endpointDiscoveryRecords);
    }
    // Released outside the locks: the destructors log, and a processor's queue discards its items.
}

void PassiveEngineDB::HandlerFailed(const DissectedSample& /*sample*/) {
    m_counters.Add(PipelineCounters::HANDLER_ERRORS);
}
