#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "passive/PassiveDiscoveryRecord.h"

// One discovered domain participant. Its GUID text is m_participantGuid (the inherited m_guid stays empty); the
// versions keep their defaults when the announcement did not carry them.
class PassiveParticipantDiscoveryRecord : public PassiveDiscoveryRecord {
public:
    PassiveParticipantDiscoveryRecord();
    ~PassiveParticipantDiscoveryRecord();

    std::string m_participantGuid;
    int64_t m_domainId = 0; // the 32-bit wire value widened without sign
    std::array<uint8_t, 4> m_productVersion{'0', '0', '0', '0'};
    std::string m_productVersionText = "0.0.0.0";
    std::array<uint8_t, 2> m_protocolVersion{'0', '0'};
    std::string m_protocolVersionText = "0.0";
    // Nanoseconds the participant stays alive without announcing itself again; negative: for ever. 100 s when not
    // announced, the DDS-RTPS default.
    int64_t m_leaseDuration = 100000000000;
};
