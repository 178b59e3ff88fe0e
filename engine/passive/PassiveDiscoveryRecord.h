#pragma once
#include <memory>
#include <string>

class IPHeader;
class PacketHeader;
class RTPSMessageHeader;
class RTPSUserDataMessageHeader;
class UDPHeader;

// What the passive engine learned from one discovery announcement: the headers of the message that carried it
// (the very objects of that message, kept alive with the record) and the announced entity. Filled by its producer
// before anybody else sees it and never changed afterwards, so readers need no lock. Created and released as its
// concrete kind (no virtual destructor).
class PassiveDiscoveryRecord {
public:
    PassiveDiscoveryRecord();
    ~PassiveDiscoveryRecord();
    PassiveDiscoveryRecord(const PassiveDiscoveryRecord&) = delete;
    PassiveDiscoveryRecord& operator=(const PassiveDiscoveryRecord&) = delete;

    std::shared_ptr<PacketHeader> m_packetHeader;
    std::shared_ptr<IPHeader> m_ipHeader;
    std::shared_ptr<UDPHeader> m_udpHeader;
    std::shared_ptr<RTPSMessageHeader> m_rtpsHeader;
    std::shared_ptr<RTPSUserDataMessageHeader> m_subMessageHeader;
    std::string m_guid;     // 24 digits of GUID prefix and 8 of entity id, no "0x"; empty in participant records
    std::string m_entityId; // 8 lower-case hex digits, wire order
    std::string m_entityName;
};
