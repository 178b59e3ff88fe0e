#include "passive/PassiveEngineDB.h"

#include <mutex>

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
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    m_endpointDiscoveryRecords[key] = record;
}

void PassiveEngineDB::InsertParticipantDiscoveryRecord(
    const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record, const RTPSGuidKey& key) {
    ZLOG_DEBUG << "InsertParticipantDiscoveryRecord" << " For GUID 0x" << record->m_participantGuid;
    const std::unique_lock<std::shared_mutex> lock(m_recordsMutex);
    if (m_participantDiscoveryRecords.emplace(key, record).second) {
        ZLOG_INFO << "Inserted a new Data(p) 0x" << record->m_participantGuid << " to DB";
    } else {
        ZLOG_DEBUG << "Data(p) 0x" << record->m_participantGuid << " already in DB";
    }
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
PassiveEngineDB::GetPassiveUserDataProcessor(const RTPSGuidKey& writerKey) const {
    // A read: both locks shared, so routers on several threads do not wait for each other.
    const std::shared_lock<std::shared_mutex> recordsLock(m_recordsMutex);
    const auto record = m_endpointDiscoveryRecords.find(writerKey);
    if (record == m_endpointDiscoveryRecords.end()) {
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
        participants.swap(m_participantDiscoveryRecords);
        endpoints.swap(m_endpointDiscoveryRecords);
    }
    // Released outside the locks: the destructors log, and a processor's queue discards its items.
}
