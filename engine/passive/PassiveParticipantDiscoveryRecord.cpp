#include "passive/PassiveParticipantDiscoveryRecord.h"

#include "core/Logger.h"

PassiveParticipantDiscoveryRecord::PassiveParticipantDiscoveryRecord() {
    ZLOG_TRACE << "PassiveParticipantDiscoveryRecord";
}

PassiveParticipantDiscoveryRecord::~PassiveParticipantDiscoveryRecord() {
    ZLOG_DEBUG << "~PassiveParticipantDiscoveryRecord" << " for " << m_participantGuid;
}
