#include "passive/PassiveEndpointDiscoveryProcessor.h"

#include <exception>
#include <optional>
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
#include "passive/PassiveEndPointDiscoveryRecord.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/PassiveUserDataProcessor.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "dissection/DissectorHelperFunctions.h"
#include "platform/cdr/CdrReader.h"
#include "platform/sample/SampleInfo.h"

namespace {

constexpr uint16_t PID_TOPIC_NAME = 0x0005;
constexpr uint16_t PID_TYPE_NAME = 0x0007;
constexpr uint16_t PID_ENDPOINT_GUID = 0x005a;
constexpr uint32_t PUBLICATIONS_WRITER = 0x000003c2;
constexpr uint32_t SUBSCRIPTIONS_WRITER = 0x000004c2;

PassiveEngineDB& PassiveDatabase(const std::shared_ptr<EngineDB>& engineDB) {
    auto* passive = dynamic_cast<PassiveEngineDB*>(engineDB.get());
    if (passive == nullptr) {
        throw std::runtime_error("PassiveEndpointDiscoveryProcessor needs the passive engine's database");
    }
    return *passive;
}

} // namespace

PassiveEndpointDiscoveryProcessor::PassiveEndpointDiscoveryProcessor(std::weak_ptr<boost::asio::thread_pool> threadPool,
                                                                     DissectedSampleSink sampleSink,
                                                                     std::shared_ptr<EngineConfig> engineConfig,
                                                                     std::shared_ptr<EngineDB> engineDB)
    : DataProcessor("EndpointDiscoveryType",
                    engineConfig->m_engineDDSConfig->ExtractDynamicType("EndpointDiscoveryType"), std::move(sampleSink),
                    engineConfig, std::move(engineDB)),
      m_passiveEngineDB(PassiveDatabase(m_engineDB)), m_threadPool(std::move(threadPool)) {}

PassiveEndpointDiscoveryProcessor::~PassiveEndpointDiscoveryProcessor() = default;

void PassiveEndpointDiscoveryProcessor::Init(std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> inputQueue) {
    ZLOG_DEBUG << "Init";
    m_inputQueue = std::move(inputQueue);
}

void PassiveEndpointDiscoveryProcessor::OnAnnouncementDone(std::function<void(const RTPSDataSubMessage*)> done) {
    m_announcementDone = std::move(done);
}

void PassiveEndpointDiscoveryProcessor::Terminate() {
    ZLOG_DEBUG << "Terminate";
    m_inputQueue.reset();
}

bool PassiveEndpointDiscoveryProcessor::CreateBenchmarkLogger() {
    ZLOG_DEBUG << "CreateBenchmarkLogger";
    return true;
}

void PassiveEndpointDiscoveryProcessor::Operation() {
    ZLOG_DEBUG << "Operation";
    std::shared_ptr<RTPSDataSubMessage> message;
    try {
        if (auto queue = m_inputQueue.lock()) {
            message = queue->Pop();
        }
        if (!message) {
            ZLOG_TRACE << "Operation" << "No message in EndPointDiscoveryMessageQueue (in shutdown process)";
            return;
        }
        Process(message);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Exception in PassiveEndpointDiscoveryProcessor: " << error.what();
    }
    if (message && m_announcementDone) {
        m_announcementDone(message.get());
    }
}

RTPSGuidKey PassiveEndpointDiscoveryProcessor::AnnouncedEndpointKey(const RTPSDataSubMessage& message) {
    RTPSGuidKey key = MakeRTPSGuidKey(message.rtps_header->guid_prefix_words, 0);
    try {
        platform::CdrReader cursor(DiscoveryParameters::ParameterList(message), !message.header->big_endian, 1);
        RTPSParameterListReader reader(cursor);
        while (reader.Next() == RTPSParameterListReader::Step::Parameter) {
            if (reader.Id() == PID_ENDPOINT_GUID && reader.Value().size() == 16) {
                std::get<3>(key) = DiscoveryParameters::EntityId(reader.Value());
            }
        }
    } catch (const std::exception&) {
        // Processing the announcement fails the same way and reports it.
    }
    return key;
}

void PassiveEndpointDiscoveryProcessor::Process(const std::shared_ptr<RTPSDataSubMessage>& message) {
    const RTPSMessageHeader& rtpsHeader = *message->rtps_header;
    const bool isWriter = message->header->writer_id != SUBSCRIPTIONS_WRITER;
    ZLOG_DEBUG << "Processing a Data(" << (isWriter ? "w" : "r") << ") RTPS message #" << message->header->writer_sn
               << " from GUID 0x" << rtpsHeader.guid_prefix_text << message->header->writer_id_text;

    auto record = std::make_shared<PassiveEndPointDiscoveryRecord>();
    record->m_packetHeader = message->packet_header;
    record->m_ipHeader = message->ip_header;
    record->m_udpHeader = message->udp_header;
    record->m_rtpsHeader = message->rtps_header;
    record->m_subMessageHeader = message->header;
    RTPSGuidKey key = MakeRTPSGuidKey(rtpsHeader.guid_prefix_words, 0);
    try {
        ParseMessage(DiscoveryParameters::ParameterList(*message), message, record, key);
        record->m_entityName = record->m_topicName + "_DW";
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Error parsing endpoint discovery information (message is probably corrupted). "
                   << "Topic = " << record->m_topicName << "srcIP + packetID = " << message->ip_header->src_ip
                   << message->ip_header->identification << "error: " << error.what();
        return;
    }

    if (message->header->writer_id == PUBLICATIONS_WRITER) {
        CreatePassiveUserDataProcessor(message, record, key);
    }
    std::get<3>(key) = PARTICIPANT_ENTITY_ID;
    std::optional<int64_t> domainId;
    if (auto participant = m_passiveEngineDB.GetParticipantDiscoveryRecordByKey(key)) {
        domainId = participant->m_domainId;
    }
    auto metadata = std::make_shared<SampleMetadata>(
        std::make_shared<platform::SampleInfo>(platform::SampleInfo::Default()),
        isWriter ? "DataWriterEndpointDiscovery" : "DataReaderEndpointDiscovery", domainId, message);
    metadata->m_sampleInfo.InitializeSampleInfo(message);
    auto sample = std::make_shared<DDSSample>(totalSize, std::move(metadata), &columns, m_engineConfig);
    FeedOutputterByRecord(sample, record);
    SampleMetadataDissector::FeedOutputter(sample, m_engineConfig);
    auto dissected = std::make_shared<PassiveDissectedSample>(sample, this, DissectedSampleDataType::DISCOVERY_DATA,
                                                              message, record);
    ZLOG_DEBUG << "Successful message dissection";
    m_sampleSink(std::move(dissected), this);
}

void PassiveEndpointDiscoveryProcessor::ParseMessage(std::span<const std::byte> parameters,
                                                     const std::shared_ptr<RTPSDataSubMessage>& message,
                                                     const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record,
                                                     RTPSGuidKey& key) {
    ZLOG_TRACE << "ParseMessage";
    platform::CdrReader cursor(parameters, !message->header->big_endian, 1);
    RTPSParameterListReader reader(cursor);
    RTPSParameterListReader::Step step;
    while ((step = reader.Next()) == RTPSParameterListReader::Step::Parameter) {
        const std::span<const std::byte> value = reader.Value();
        switch (reader.Id()) {
        case PID_TYPE_NAME:
            record->m_typeName = DiscoveryParameters::String(value);
            break;
        case PID_TOPIC_NAME:
            record->m_topicName = DiscoveryParameters::String(value);
            break;
        case PID_ENDPOINT_GUID:
            if (value.size() == 16) {
                std::get<3>(key) = DiscoveryParameters::EntityId(value);
                record->m_entityId = DissectorHelperFunctions::NumberToHexString(std::get<3>(key));
                record->m_guid = message->rtps_header->guid_prefix_text + record->m_entityId;
            } else {
                ZLOG_ERROR << "Dissected a Data(w)/(r) message with PID_ENDPOINT_GUID not equal to 16 bytes. Setting "
                              "by default to "
                           << record->m_entityId;
            }
            break;
        default:
            break;
        }
    }
    if (step == RTPSParameterListReader::Step::Malformed) {
        ZLOG_WARNING << "The parameter list of an endpoint announcement from 0x"
                     << message->rtps_header->guid_prefix_text
                     << " runs past its payload; using the parameters before that point";
    }
}

void PassiveEndpointDiscoveryProcessor::CreatePassiveUserDataProcessor(
    const std::shared_ptr<RTPSDataSubMessage>& /*message*/,
    const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record, const RTPSGuidKey& key) {
    ZLOG_TRACE << "CreatePassiveUserDataProcessor";
    const char* const missing = "Cannot find minimal required information (TopicName / TypeName / EntityID) in Data(w) "
                                "message. Ignoring entity.";
    if (record->m_topicName.empty() || record->m_typeName.empty() || record->m_guid.empty()) {
        throw std::runtime_error(missing);
    }
    if (m_passiveEngineDB.IsPassiveUserDataProcessorExists(record->m_typeName)) {
        ZLOG_DEBUG << "PassiveUserDataProcessor already exists for type " << record->m_typeName;
    } else {
        platform::TypePtr type = m_engineConfig->m_engineDDSConfig->ExtractDynamicType(record->m_typeName);
        if (!type) {
            throw std::runtime_error(missing);
        }
        try {
            std::shared_ptr<boost::asio::thread_pool> pool = m_threadPool.lock();
            if (!pool) {
                throw std::runtime_error("the engine's thread pool is gone");
            }
            auto processor = std::make_shared<PassiveUserDataProcessor>(record->m_typeName, std::move(type),
                                                                        std::move(pool), m_sampleSink,
                                                                        m_engineConfig, m_engineDB);
            m_passiveEngineDB.InsertPassiveUserDataProcessor(processor);
        } catch (const std::exception& error) {
            throw std::runtime_error("Error in InsertPassiveUserDataProcessor for TypeName = " + record->m_typeName +
                                     " on Topic " + record->m_topicName + ". Ignoring entity. Error = " +
                                     error.what());
        }
        ZLOG_INFO << "Inserted a new passiveUserDataProcessor to DB for Type " << record->m_typeName;
    }
    if (auto previous = m_passiveEngineDB.GetEndpointDiscoveryRecordByKey(key)) {
        ZLOG_INFO << "Replacing DW Endpoint Discovery mapping for DW GUID 0x" << previous->m_guid << " from Type"
                  << previous->m_typeName << " on Topic " << previous->m_topicName << " to type Type"
                  << record->m_typeName << " on Topic " << record->m_topicName;
    }
    m_passiveEngineDB.InsertEndpointDiscoveryRecord(record, key);
    ZLOG_INFO << "Inserted a DW entry from Writer GUID 0x" << record->m_guid << " to DB for Type "
              << record->m_typeName << " on Topic " << record->m_topicName;
}

void PassiveEndpointDiscoveryProcessor::FeedOutputterByRecord(
    const std::shared_ptr<DDSSample>& sample, const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record) {
    ZLOG_TRACE << "FeedOutputterByRecord";
    Outputter& outputter = sample->m_outputter;
    outputter.m_tempJson = OrderedJson::object();
    outputter.AddValueString("SampleData", "entity_name", FixedSizeText(record->m_entityName, 1001),
                             record->m_entityName);
    const std::string guid = "0x" + record->m_guid;
    outputter.AddValueString("SampleData", "entity_guid", guid + std::string(1, '\0'), guid);
    outputter.AddValueString("SampleData", "topic_name", FixedSizeText(record->m_topicName, 256),
                             record->m_topicName);
    outputter.AddValueString("SampleData", "type_name", FixedSizeText(record->m_typeName, 256), record->m_typeName);
    if (outputter.m_sampleJson.is_null()) {
        outputter.m_sampleJson = OrderedJson::object();
    }
    outputter.m_sampleJson["SampleData"] = outputter.m_tempJson;
}
