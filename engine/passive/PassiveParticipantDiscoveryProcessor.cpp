#include "passive/PassiveParticipantDiscoveryProcessor.h"

#include <exception>
#include <stdexcept>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/SampleMetadata.h"
#include "dissection/SampleMetadataDissector.h"
#include "passive/DiscoveryParameters.h"
#include "passive/DiscoveryText.h"
#include "passive/PassiveDissectedSample.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "dissection/DissectorHelperFunctions.h"
#include "passive/capture/PacketHeader.h"
#include "platform/cdr/CdrReader.h"
#include "platform/sample/SampleInfo.h"

namespace {

constexpr uint16_t PID_PARTICIPANT_LEASE_DURATION = 0x0002;
constexpr uint16_t PID_DOMAIN_ID = 0x000f;
constexpr uint16_t PID_VENDOR_DOMAIN_ID = 0x800f;
constexpr uint16_t PID_PROTOCOL_VERSION = 0x0015;
constexpr uint16_t PID_PARTICIPANT_GUID = 0x0050;
constexpr uint16_t PID_ENTITY_NAME = 0x0062;
constexpr uint16_t PID_PRODUCT_VERSION = 0x8000;

PassiveEngineDB& PassiveDatabase(const std::shared_ptr<EngineDB>& engineDB) {
    auto* passive = dynamic_cast<PassiveEngineDB*>(engineDB.get());
    if (passive == nullptr) {
        throw std::runtime_error("PassiveParticipantDiscoveryProcessor needs the passive engine's database");
    }
    return *passive;
}

} // namespace

PassiveParticipantDiscoveryProcessor::PassiveParticipantDiscoveryProcessor(DissectedSampleSink sampleSink,
                                                                           std::shared_ptr<EngineConfig> engineConfig,
                                                                           std::shared_ptr<EngineDB> engineDB)
    : DataProcessor("ParticipantDiscoveryType",
                    engineConfig->m_engineDDSConfig->ExtractDynamicType("ParticipantDiscoveryType"),
                    std::move(sampleSink), engineConfig, std::move(engineDB)),
      m_passiveEngineDB(PassiveDatabase(m_engineDB)) {}

PassiveParticipantDiscoveryProcessor::~PassiveParticipantDiscoveryProcessor() = default;

void PassiveParticipantDiscoveryProcessor::Init(std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> inputQueue) {
    ZLOG_DEBUG << "Init";
    m_inputQueue = std::move(inputQueue);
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
    try {
        std::shared_ptr<RTPSDataSubMessage> message;
        if (auto queue = m_inputQueue.lock()) {
            message = queue->Pop();
        }
        if (!message) {
            ZLOG_TRACE << "Operation" << "No message in ParticipantDiscoveryMessageQueue (in shutdown process)";
            return;
        }
        Process(message);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Exception in PassiveParticipantDiscoveryProcessor: " << error.what();
    }
}

void PassiveParticipantDiscoveryProcessor::Process(const std::shared_ptr<RTPSDataSubMessage>& message) {
    const RTPSMessageHeader& rtpsHeader = *message->rtps_header;
    ZLOG_DEBUG << "Processing a Data(p) RTPS message #" << message->header->writer_sn << " from Participant GUID 0x"
               << rtpsHeader.guid_prefix_text << message->header->writer_id_text;

    auto record = std::make_shared<PassiveParticipantDiscoveryRecord>();
    record->m_packetHeader = message->packet_header;
    record->m_ipHeader = message->ip_header;
    record->m_udpHeader = message->udp_header;
    record->m_rtpsHeader = message->rtps_header;
    record->m_subMessageHeader = message->header;
    RTPSGuidKey key = MakeRTPSGuidKey(rtpsHeader.guid_prefix_words, 0);
    try {
        ParseMessage(DiscoveryParameters::ParameterList(*message), message, record, key);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Error parsing participant discovery information (message is probably corrupted). "
                   << "ParticipantGUID = " << rtpsHeader.guid_prefix_text << "srcIP + packetID = "
                   << message->ip_header->src_ip << message->ip_header->identification << ". error: " << error.what();
        return;
    }

    if (!m_passiveEngineDB.IsParticipantDiscoveryRecordExists(key)) {
        m_passiveEngineDB.InsertParticipantDiscoveryRecord(record, key);
    }
    if (const std::shared_ptr<PacketHeader>& captured = message->packet_header) {
        m_passiveEngineDB.ParticipantSeen(key, captured->ts_sec * 1000000000 + captured->ts_usec * 1000,
                                          record->m_leaseDuration);
    }
    auto metadata = std::make_shared<SampleMetadata>(
        std::make_shared<platform::SampleInfo>(platform::SampleInfo::Default()), "ParticipantDiscovery",
        record->m_domainId, message);
    metadata->m_sampleInfo.InitializeSampleInfo(message);
    auto sample = std::make_shared<DDSSample>(totalSize, std::move(metadata), &columns, m_engineConfig);
    FeedOutputterByRecord(sample, record);
    SampleMetadataDissector::FeedOutputter(sample, m_engineConfig);
    auto dissected = std::make_shared<PassiveDissectedSample>(sample, this, DissectedSampleDataType::DISCOVERY_DATA,
                                                              message, record);
    ZLOG_DEBUG << "Successful message dissection";
    m_sampleSink(std::move(dissected), this);
}

void PassiveParticipantDiscoveryProcessor::ParseMessage(
    std::span<const std::byte> parameters, const std::shared_ptr<RTPSDataSubMessage>& message,
    const std::shared_ptr<PassiveParticipantDiscoveryRecord>& record, RTPSGuidKey& key) {
    platform::CdrReader cursor(parameters, !message->header->big_endian, 1);
    RTPSParameterListReader reader(cursor);
    RTPSParameterListReader::Step step;
    while ((step = reader.Next()) == RTPSParameterListReader::Step::Parameter) {
        const std::span<const std::byte> value = reader.Value();
        switch (reader.Id()) {
        case PID_ENTITY_NAME:
            record->m_entityName = DiscoveryParameters::String(value);
            break;
        case PID_PROTOCOL_VERSION:
            if (value.size() == 4) {
                record->m_protocolVersion = {static_cast<uint8_t>(value[0]),
                                             static_cast<uint8_t>(value[1])};
                record->m_protocolVersionText = std::to_string(record->m_protocolVersion[0]) + "." +
                                                std::to_string(record->m_protocolVersion[1]);
            } else {
                ZLOG_ERROR << "Dissected a Data(p) message with PID_PROTOCOL_VERSION not equal to 4 bytes. Setting by "
                              "default to "
                           << record->m_protocolVersionText;
            }
            break;
        case PID_PARTICIPANT_GUID:
            if (value.size() == 16) {
                std::get<3>(key) = DiscoveryParameters::EntityId(value);
                record->m_entityId = DissectorHelperFunctions::NumberToHexString(std::get<3>(key));
                record->m_participantGuid = message->rtps_header->guid_prefix_text + record->m_entityId;
            } else {
                ZLOG_ERROR << "Dissected a Data(p) message with PID_PARTICIPANT_GUID not equal to 16 bytes. Setting "
                              "by default to "
                           << record->m_entityId;
            }
            break;
        case PID_DOMAIN_ID:
        case PID_VENDOR_DOMAIN_ID:
            if (value.size() == 4) {
                platform::CdrReader domain(value, !message->header->big_endian, 1);
                record->m_domainId = static_cast<int64_t>(domain.ReadUnaligned<uint32_t>());
            } else {
                ZLOG_ERROR << "Dissected a Data(p) message with PID_DOMAIN_ID not equal to 4 bytes. Setting by default "
                              "to "
                           << record->m_domainId;
            }
            break;
        case PID_PARTICIPANT_LEASE_DURATION:
            if (value.size() == 8) {
                platform::CdrReader lease(value, !message->header->big_endian, 1);
                const int32_t seconds = lease.ReadUnaligned<int32_t>();
                const uint32_t fraction = lease.ReadUnaligned<uint32_t>();
                constexpr int32_t INFINITE_SECONDS = 0x7fffffff;
                record->m_leaseDuration = seconds == INFINITE_SECONDS || seconds < 0
                                              ? -1
                                              : int64_t{seconds} * 1000000000 +
                                                    static_cast<int64_t>((uint64_t{fraction} * 1000000000) >> 32);
            }
            break;
        case PID_PRODUCT_VERSION:
            if (value.size() == 4) {
                std::string text;
                for (size_t i = 0; i < 4; ++i) {
                    record->m_productVersion[i] = static_cast<uint8_t>(value[i]);
                    text += (i == 0 ? "" : ".") + std::to_string(record->m_productVersion[i]);
                }
                record->m_productVersionText = text;
            } else {
                ZLOG_ERROR << "Dissected a Data(p) message with PID_PRODUCT_VERSION not equal to 4 bytes. Setting by "
                              "default to "
                           << record->m_productVersionText;
            }
            break;
        default:
            break;
        }
    }
    if (step == RTPSParameterListReader::Step::Malformed) {
        ZLOG_WARNING << "The parameter list of Data(p) 0x" << message->rtps_header->guid_prefix_text
                     << " runs past its payload; using the parameters before that point";
    }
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
