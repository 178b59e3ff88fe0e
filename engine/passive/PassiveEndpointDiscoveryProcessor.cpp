#include "passive/PassiveEndpointDiscoveryProcessor.h"

#include <array>
#include <exception>
#include <optional>
#include <stdexcept>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/DissectorHelperFunctions.h"
#include "passive/DiscoveryParameter.h"
#include "passive/DiscoveryParameters.h"
#include "passive/DiscoveryText.h"
#include "passive/PassiveEndPointDiscoveryRecord.h"
#include "passive/PassiveEngineDB.h"
#include "passive/PassiveParticipantDiscoveryRecord.h"
#include "passive/PassiveStage.h"
#include "passive/PassiveUserDataProcessor.h"
#include "passive/RTPSBuiltinWriter.h"
#include "passive/capture/RTPSDataSubMessage.h"
#include "passive/capture/RTPSParameterListReader.h"
#include "platform/cdr/CdrReader.h"
#include "platform/rtps/RTPSIds.h"

namespace {

using Record = PassiveEndPointDiscoveryRecord;
using Parameter = DiscoveryParameter<Record>;

constexpr PassiveStage::Consumer CONSUMER{
    "PassiveEndpointDiscoveryProcessor", "No message in EndPointDiscoveryMessageQueue (in shutdown process)",
    Zendrix::trace};

void SetTopicName(Record& record, const Parameter::Value& value) {
    record.m_topicName = DiscoveryParameters::String(value.bytes);
}

void SetTypeName(Record& record, const Parameter::Value& value) {
    record.m_typeName = DiscoveryParameters::String(value.bytes);
}

void SetEndpointGuid(Record& record, const Parameter::Value& value) {
    EntityIdOf(value.key) = DiscoveryParameters::EntityId(value.bytes);
    record.m_entityId = DissectorHelperFunctions::NumberToHexString(EntityIdOf(value.key));
    record.m_guid = value.message.rtps_header->guid_prefix_text + record.m_entityId;
}

std::string EntityIdText(const Record& record) { return record.m_entityId; }

using namespace RTPSParameterIds;

// The parameters of an endpoint announcement (SEDP Data(w) and Data(r)).
constexpr std::array<Parameter, 3> PARAMETERS{{
    {PID_TOPIC_NAME, "PID_TOPIC_NAME", Parameter::ANY_LENGTH, SetTopicName, nullptr},
    {PID_TYPE_NAME, "PID_TYPE_NAME", Parameter::ANY_LENGTH, SetTypeName, nullptr},
    {PID_ENDPOINT_GUID, "PID_ENDPOINT_GUID", 16, SetEndpointGuid, EntityIdText},
}};
constexpr const Parameter& ENDPOINT_GUID = PARAMETERS[2];

} // namespace

PassiveEndpointDiscoveryProcessor::PassiveEndpointDiscoveryProcessor(std::weak_ptr<boost::asio::thread_pool> threadPool,
                                                                     DissectedSampleSink sampleSink,
                                                                     std::shared_ptr<EngineConfig> engineConfig,
                                                                     std::shared_ptr<EngineDB> engineDB)
    : DataProcessor("EndpointDiscoveryType",
                    engineConfig->m_engineDDSConfig->ExtractDynamicType("EndpointDiscoveryType"), std::move(sampleSink),
                    engineConfig, std::move(engineDB)),
      m_passiveEngineDB(PassiveStage::Database(m_engineDB, CONSUMER.name)), m_threadPool(std::move(threadPool)) {}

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
    PassiveStage::RunOneItemAndReport(
        CONSUMER, m_inputQueue, [this](const std::shared_ptr<RTPSDataSubMessage>& taken) { Process(taken); },
        [this](const RTPSDataSubMessage* announcement) {
            if (announcement != nullptr && m_announcementDone) {
                m_announcementDone(announcement);
            }
        });
}

RTPSGuidKey PassiveEndpointDiscoveryProcessor::AnnouncedEndpointKey(const RTPSDataSubMessage& message) {
    RTPSGuidKey key = MakeRTPSGuidKey(message.rtps_header->guid_prefix_words, 0);
    try {
        platform::CdrReader cursor(DiscoveryParameters::ParameterList(message), !message.header->big_endian, 1);
        RTPSParameterListReader reader(cursor);
        while (reader.Next() == RTPSParameterListReader::Step::Parameter) {
            if (reader.Id() == ENDPOINT_GUID.id && reader.Value().size() == ENDPOINT_GUID.length) {
                EntityIdOf(key) = DiscoveryParameters::EntityId(reader.Value());
            }
        }
    } catch (const std::exception&) {
        // Processing the announcement fails the same way and reports it.
    }
    return key;
}

void PassiveEndpointDiscoveryProcessor::Process(const std::shared_ptr<RTPSDataSubMessage>& message) {
    const RTPSMessageHeader& rtpsHeader = *message->rtps_header;
    const bool isWriter = message->header->writer_id != RTPSEntityIds::SEDP_SUBSCRIPTIONS_WRITER;
    ZLOG_DEBUG << "Processing a Data(" << (isWriter ? "w" : "r") << ") RTPS message #" << message->header->writer_sn
               << " from GUID 0x" << rtpsHeader.guid_prefix_text << message->header->writer_id_text;

    auto record = std::make_shared<PassiveEndPointDiscoveryRecord>();
    PassiveStage::KeepHeaders(*record, *message);
    RTPSGuidKey key = MakeRTPSGuidKey(rtpsHeader.guid_prefix_words, 0);
    RepeatedRecords& warnings = m_passiveEngineDB.MalformedTrafficWarnings();
    try {
        ParseMessage(DiscoveryParameters::ParameterList(*message), message, record, key);
        record->m_entityName = record->m_topicName + "_DW";
    } catch (const std::exception& error) {
        if (warnings.Write("endpoint announcement", rtpsHeader.guid_prefix_text)) {
            ZLOG_ERROR << "Error parsing endpoint discovery information (message is probably corrupted). "
                       << "Topic = " << record->m_topicName << "srcIP + packetID = " << message->ip_header->src_ip
                       << message->ip_header->identification << "error: " << error.what();
        }
        return;
    }

    if (message->header->writer_id == RTPSEntityIds::SEDP_PUBLICATIONS_WRITER) {
        try {
            CreatePassiveUserDataProcessor(message, record, key);
        } catch (const std::exception& error) {
            // A writer announcement without topic, type or GUID is malformed traffic; one of a type nobody loaded
            // is named once per topic and type, so that the user learns every type that is missing.
            const bool complete =
                !record->m_topicName.empty() && !record->m_typeName.empty() && !record->m_guid.empty();
            if (complete ? m_passiveEngineDB.WritersOfUnknownTypes().First(record->m_topicName, record->m_typeName)
                         : warnings.Write("unusable writer announcement", rtpsHeader.guid_prefix_text)) {
                ZLOG_ERROR << "Exception in " << CONSUMER.name << ": " << error.what();
            }
            return;
        }
    }
    EntityIdOf(key) = PARTICIPANT_ENTITY_ID;
    std::optional<int64_t> domainId;
    if (auto participant = m_passiveEngineDB.GetParticipantDiscoveryRecordByKey(key)) {
        domainId = participant->m_domainId;
    }
    PassiveStage::EmitDiscoverySample(
        *this, m_sampleSink, isWriter ? "DataWriterEndpointDiscovery" : "DataReaderEndpointDiscovery", domainId,
        message, record, [&](const std::shared_ptr<DDSSample>& sample) { FeedOutputterByRecord(sample, record); });
}

void PassiveEndpointDiscoveryProcessor::ParseMessage(std::span<const std::byte> parameters,
                                                     const std::shared_ptr<RTPSDataSubMessage>& message,
                                                     const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record,
                                                     RTPSGuidKey& key) {
    ZLOG_TRACE << "ParseMessage";
    platform::CdrReader cursor(parameters, !message->header->big_endian, 1);
    RTPSParameterListReader reader(cursor);
    RepeatedRecords& warnings = m_passiveEngineDB.MalformedTrafficWarnings();
    if (Parameter::DecodeList(PARAMETERS, "Data(w)/(r)", reader, *message, *record, key, warnings) ==
            RTPSParameterListReader::Step::Malformed &&
        warnings.Write("endpoint parameter list", message->rtps_header->guid_prefix_text)) {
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
        platform::TypePtr type;
        try {
            type = m_engineConfig->m_engineDDSConfig->ExtractDynamicType(record->m_typeName);
        } catch (const std::exception&) {
            // The older mapping of the writer, if any, no longer holds for the data that follows.
            m_passiveEngineDB.WriterAnnouncedWithUnknownType(key);
            throw;
        }
        if (!type) {
            m_passiveEngineDB.WriterAnnouncedWithUnknownType(key);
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
