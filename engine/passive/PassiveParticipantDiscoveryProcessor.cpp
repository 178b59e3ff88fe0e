#include "passive/PassiveParticipantDiscoveryProcessor.h"

#include <array>
#include <exception>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/DissectorHelperFunctions.h"
#include "passive/DiscoveryParameter.h"
#include "passive/DiscoveryParameters.h"
#include "passive/DiscoveryText.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/PassiveStage.h"
#include "passive/capture/PacketHeader.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "platform/cdr/CdrReader.h"
#include "platform/rtps/RTPSIds.h"

namespace {

using Record = PassiveParticipantDiscoveryRecord;
using Parameter = DiscoveryParameter<Record>;

constexpr PassiveStage::Consumer CONSUMER{
    "PassiveParticipantDiscoveryProcessor", "No message in ParticipantDiscoveryMessageQueue (in shutdown process)",
    Zendrix::trace};

void SetLeaseDuration(Record& record, const Parameter::Value& value) {
    platform::CdrReader lease(value.bytes, value.LittleEndian(), 1);
    const int32_t seconds = lease.ReadUnaligned<int32_t>();
    const uint32_t fraction = lease.ReadUnaligned<uint32_t>();
    constexpr int32_t INFINITE_SECONDS = 0x7fffffff;
    record.m_leaseDuration = seconds == INFINITE_SECONDS || seconds < 0
                                 ? -1
                                 : int64_t{seconds} * 1000000000 +
                                       static_cast<int64_t>((uint64_t{fraction} * 1000000000) >> 32);
}

void SetDomainId(Record& record, const Parameter::Value& value) {
    platform::CdrReader domain(value.bytes, value.LittleEndian(), 1);
    record.m_domainId = static_cast<int64_t>(domain.ReadUnaligned<uint32_t>());
}

std::string DomainIdText(const Record& record) { return std::to_string(record.m_domainId); }

void SetProtocolVersion(Record& record, const Parameter::Value& value) {
    record.m_protocolVersion = {static_cast<uint8_t>(value.bytes[0]), static_cast<uint8_t>(value.bytes[1])};
    record.m_protocolVersionText =
        std::to_string(record.m_protocolVersion[0]) + "." + std::to_string(record.m_protocolVersion[1]);
}

std::string ProtocolVersionText(const Record& record) { return record.m_protocolVersionText; }

void SetParticipantGuid(Record& record, const Parameter::Value& value) {
    EntityIdOf(value.key) = DiscoveryParameters::EntityId(value.bytes);
    record.m_entityId = DissectorHelperFunctions::NumberToHexString(EntityIdOf(value.key));
    record.m_participantGuid = value.message.rtps_header->guid_prefix_text + record.m_entityId;
}

std::string EntityIdText(const Record& record) { return record.m_entityId; }

void SetEntityName(Record& record, const Parameter::Value& value) {
    record.m_entityName = DiscoveryParameters::String(value.bytes);
}

void SetProductVersion(Record& record, const Parameter::Value& value) {
    std::string text;
    for (size_t i = 0; i < 4; ++i) {
        record.m_productVersion[i] = static_cast<uint8_t>(value.bytes[i]);
        text += (i == 0 ? "" : ".") + std::to_string(record.m_productVersion[i]);
    }
    record.m_productVersionText = text;
}

std::string ProductVersionText(const Record& record) { return record.m_productVersionText; }

using namespace RTPSParameterIds;

// The parameters of a participant announcement (SPDP Data(p)). The vendor-specific domain id reads as
// PID_DOMAIN_ID; the lease duration has no error line.
constexpr std::array<Parameter, 7> PARAMETERS{{
    {PID_PARTICIPANT_LEASE_DURATION, "PID_PARTICIPANT_LEASE_DURATION", 8, SetLeaseDuration, nullptr},
    {PID_DOMAIN_ID, "PID_DOMAIN_ID", 4, SetDomainId, DomainIdText},
    {PID_VENDOR_DOMAIN_ID, "PID_DOMAIN_ID", 4, SetDomainId, DomainIdText},
    {PID_PROTOCOL_VERSION, "PID_PROTOCOL_VERSION", 4, SetProtocolVersion, ProtocolVersionText},
    {PID_PARTICIPANT_GUID, "PID_PARTICIPANT_GUID", 16, SetParticipantGuid, EntityIdText},
    {PID_ENTITY_NAME, "PID_ENTITY_NAME", Parameter::ANY_LENGTH, SetEntityName, nullptr},
    {PID_PRODUCT_VERSION, "PID_PRODUCT_VERSION", 4, SetProductVersion, ProductVersionText},
}};

} // namespace

PassiveParticipantDiscoveryProcessor::PassiveParticipantDiscoveryProcessor(DissectedSampleSink sampleSink,
                                                                           std::shared_ptr<EngineConfig> engineConfig,
                                                                           std::shared_ptr<EngineDB> engineDB)
    : DataProcessor("ParticipantDiscoveryType",
                    engineConfig->m_engineDDSConfig->ExtractDynamicType("ParticipantDiscoveryType"),
                    std::move(sampleSink), engineConfig, std::move(engineDB)),
      m_passiveEngineDB(PassiveStage::Database(m_engineDB, CONSUMER.name)) {}

PassiveParticipantDiscoveryProcessor::~PassiveParticipantDiscoveryProcessor() = default;

void PassiveParticipantDiscoveryProcessor::Init(std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> inputQueue) {
    ZLOG_DEBUG << "Init";
    m_inputQueue = std::move(inputQueue);
}

void PassiveParticipantDiscoveryProcessor::OnAnnouncementDone(std::function<void(const RTPSDataSubMessage*)> done) {
    m_announcementDone = std::move(done);
}

void PassiveParticipantDiscoveryProcessor::Terminate() {
    ZLOG_DEBUG << "Terminate";
    m_inputQueue.reset();
}

bool PassiveParticipantDiscoveryProcessor::CreateBenchmarkLogger() {
    ZLOG_DEBUG << "CreateBenchmarkLogger";
    return true;
}

void PassiveParticipantDiscoveryProcessor::Operation() {
    PassiveStage::RunOneItemAndReport(
        CONSUMER, m_inputQueue, [this](const std::shared_ptr<RTPSDataSubMessage>& taken) { Process(taken); },
        [this](const RTPSDataSubMessage* announcement) {
            if (announcement != nullptr && m_announcementDone) {
                m_announcementDone(announcement);
            }
        });
}

void PassiveParticipantDiscoveryProcessor::Process(const std::shared_ptr<RTPSDataSubMessage>& message) {
    const RTPSMessageHeader& rtpsHeader = *message->rtps_header;
    ZLOG_DEBUG << "Processing a Data(p) RTPS message #" << message->header->writer_sn << " from Participant GUID 0x"
               << rtpsHeader.guid_prefix_text << message->header->writer_id_text;

    auto record = std::make_shared<PassiveParticipantDiscoveryRecord>();
    PassiveStage::KeepHeaders(*record, *message);
    RTPSGuidKey key = MakeRTPSGuidKey(rtpsHeader.guid_prefix_words, 0);
    try {
        ParseMessage(DiscoveryParameters::ParameterList(*message), message, record, key);
    } catch (const std::exception& error) {
        if (m_passiveEngineDB.MalformedTrafficWarnings().Write("participant announcement",
                                                               rtpsHeader.guid_prefix_text)) {
            ZLOG_ERROR << "Error parsing participant discovery information (message is probably corrupted). "
                       << "ParticipantGUID = " << rtpsHeader.guid_prefix_text
                       << "srcIP + packetID = " << message->ip_header->src_ip << message->ip_header->identification
                       << ". error: " << error.what();
        }
        return;
    }

    if (!m_passiveEngineDB.IsParticipantDiscoveryRecordExists(key)) {
        m_passiveEngineDB.InsertParticipantDiscoveryRecord(record, key);
    }
    if (const std::shared_ptr<PacketHeader>& captured = message->packet_header) {
        m_passiveEngineDB.ParticipantSeen(key, captured->ts_sec * 1000000000 + captured->ts_usec * 1000,
                                          record->m_leaseDuration);
    }
    PassiveStage::EmitDiscoverySample(
        *this, m_sampleSink, "ParticipantDiscovery", record->m_domainId, message, record,
        [&](const std::shared_ptr<DDSSample>& sample) { FeedOutputterByRecord(sample, record); });
}

void PassiveParticipantDiscoveryProcessor::ParseMessage(
    std::span<const std::byte> parameters, const std::shared_ptr<RTPSDataSubMessage>& message,
    const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record, RTPSGuidKey& key) {
    platform::CdrReader cursor(parameters, !message->header->big_endian, 1);
    RTPSParameterListReader reader(cursor);
    RepeatedRecords& warnings = m_passiveEngineDB.MalformedTrafficWarnings();
    if (Parameter::DecodeList(PARAMETERS, "Data(p)", reader, *message, *record, key, warnings) ==
            RTPSParameterListReader::Step::Malformed &&
        warnings.Write("participant parameter list", message->rtps_header->guid_prefix_text)) {
        ZLOG_WARNING << "The parameter list of Data(p) 0x" << message->rtps_header->guid_prefix_text
                     << " runs past its payload; using the parameters before that point";
    }
}

int64_t PassiveParticipantDiscoveryProcessor::AnnouncedDomainId(const RTPSDataSubMessage& message) {
    Record record;
    try {
        platform::CdrReader cursor(DiscoveryParameters::ParameterList(message), !message.header->big_endian, 1);
        RTPSParameterListReader reader(cursor);
        while (reader.Next() == RTPSParameterListReader::Step::Parameter) {
            if ((reader.Id() == PID_DOMAIN_ID || reader.Id() == PID_VENDOR_DOMAIN_ID) && reader.Value().size() == 4) {
                platform::CdrReader domain(reader.Value(), !message.header->big_endian, 1);
                record.m_domainId = static_cast<int64_t>(domain.ReadUnaligned<uint32_t>());
            }
        }
    } catch (const std::exception&) {
        // Processing the announcement fails the same way and reports it.
    }
    return record.m_domainId;
}

void PassiveParticipantDiscoveryProcessor::FeedOutputterByRecord(
    const std::shared_ptr<DDSSample>& sample, const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record) {
    ZLOG_TRACE << "FeedOutputterByRecord";
    Outputter& outputter = sample->m_outputter;
    outputter.m_tempJson = OrderedJson::object();
    outputter.AddValue("SampleData", "domain_id", static_cast<long long>(record->m_domainId),
                       std::to_string(record->m_domainId));
    outputter.AddValueString("SampleData", "entity_name", FixedSizeText(record->m_entityName, 1001),
                             record->m_entityName);
    const std::string guid = "0x" + record->m_participantGuid;
    outputter.AddValueString("SampleData", "entity_guid", guid + std::string(1, '\0'), guid);
    outputter.AddValueString("SampleData", "product_version", FixedSizeText(record->m_productVersionText, 101),
                             record->m_productVersionText);
    outputter.AddValueString("SampleData", "protocol_version", FixedSizeText(record->m_protocolVersionText, 101),
                             record->m_protocolVersionText);
    if (outputter.m_sampleJson.is_null()) {
        outputter.m_sampleJson = OrderedJson::object();
    }
    outputter.m_sampleJson["SampleData"] = outputter.m_tempJson;
}
