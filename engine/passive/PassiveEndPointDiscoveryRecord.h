#pragma once
#include <string>

#include "passive/PassiveDiscoveryRecord.h"

// One announced data writer or data reader: its GUID, entity id and topic and type names. A record decoded from
// traffic names the entity after its topic with "_DW"; one the host supplied holds only its GUID text as given and
// the two names.
class PassiveEndPointDiscoveryRecord : public PassiveDiscoveryRecord {
public:
    PassiveEndPointDiscoveryRecord();
    ~PassiveEndPointDiscoveryRecord();

    std::string m_topicName;
    std::string m_typeName;
};
