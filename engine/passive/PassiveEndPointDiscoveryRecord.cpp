#include "passive/PassiveEndPointDiscoveryRecord.h"

#include "core/Logger.h"

PassiveEndPointDiscoveryRecord::PassiveEndPointDiscoveryRecord() { ZLOG_TRACE << "PassiveEndPointDiscoveryRecord"; }

PassiveEndPointDiscoveryRecord::~PassiveEndPointDiscoveryRecord() {
    ZLOG_DEBUG << "~PassiveEndPointDiscoveryRecord" << " for " << m_guid << " to Topic " << m_topicName;
}
