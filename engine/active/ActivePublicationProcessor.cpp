#include "active/ActivePublicationProcessor.h"

#include <exception>
#include <stdexcept>

#include "active/ActiveDissectedSample.h"
#include "active/ActiveEngineDB.h"
#include "active/ActiveTopicProcessor.h"
#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/DDSSample.h"
#include "core/Logger.h"
#include "dissection/SampleMetadata.h"

namespace {

constexpr const char* DISCOVERY_TYPE = "EndpointDiscoveryType";
constexpr const char* GROUP = "SampleData";

// The value cut or padded with NUL characters to exactly `size` characters: its fixed-layout form.
std::string FixedText(const std::string& value, size_t size) {
    std::string text = value.substr(0, size);
    text.resize(size, '\0');
    return text;
}

std::string GuidText(const platform::Guid& guid) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text = "0x";
    for (const uint8_t byte : guid.bytes) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0xF];
    }
    return text;
}

} // namespace

ActivePublicationProcessor::ActivePublicationProcessor(
    std::shared_ptr<platform::PublicationDiscoveryReader> publicationReader,
    std::shared_ptr<platform::DomainParticipant> participant, std::shared_ptr<platform::Subscriber> subscriber,
    std::shared_ptr<platform::AsyncWaitSet> asyncWaitSet, DissectedSampleSink sampleSink,
    std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB)
    : DataProcessor(DISCOVERY_TYPE, engineConfig->m_engineDDSConfig->ExtractDynamicType(DISCOVERY_TYPE),
                    std::move(sampleSink), engineConfig, std::move(engineDB)),
      m_publicationReader(std::move(publicationReader)), m_participant(std::move(participant)),
      m_subscriber(std::move(subscriber)), m_asyncWaitSet(std::move(asyncWaitSet)) {
    if (!m_publicationReader) {
        return;
    }
    m_publicationReader->SetDropHandler([](const platform::PublicationBuiltinTopicData& dropped) {
        ZLOG_WARNING << "Discovery queue full (" << platform::PublicationDiscoveryReader::MAX_QUEUED
                     << " announcements): dropped the oldest, of DataWriter " << GuidText(dropped.key)
                     << " to Topic = " << dropped.topicName;
    });
}

ActivePublicationProcessor::~ActivePublicationProcessor() { ZLOG_TRACE << "~ActivePublicationProcessor"; }

bool ActivePublicationProcessor::CreateBenchmarkLogger() {
    ZLOG_TRACE << "CreateBenchmarkLogger";
    return true;
}

void ActivePublicationProcessor::Terminate() { ZLOG_TRACE << "Terminate"; }

ActiveEngineDB& ActivePublicationProcessor::Database() const {
    return dynamic_cast<ActiveEngineDB&>(*m_engineDB);
}

void ActivePublicationProcessor::Operation() {
    ZLOG_TRACE << "Operation";
    for (const platform::PublicationSample& sample : m_publicationReader->Take()) {
        if (!sample.info.validData) {
            continue; // a writer that left: its topic stays read
        }
        const platform::PublicationBuiltinTopicData& publication = sample.data;
        ZLOG_INFO << "Discovered a DataWriter to Topic = " << publication.topicName
                  << " With Type = " << publication.typeName;
        // Each writer on its own: a failure for one leaves the others of the batch, already taken, to be handled.
        try {
            if (SubscribeToTopic(publication)) {
                StartMonitoring(sample);
            }
        } catch (const std::exception& error) {
            ZLOG_ERROR << "Operation" << " error handling the DataWriter of Topic " << publication.topicName << " : "
                       << error.what();
        }
    }
}

bool ActivePublicationProcessor::SubscribeToTopic(const platform::PublicationBuiltinTopicData& publication) {
    const std::string& topicName = publication.topicName;
    ActiveEngineDB& database = Database();
    if (database.isTopicExists(topicName)) {
        ZLOG_INFO << "Already have a DataReader to discovered Topic = " << topicName;
        return false;
    }
    const EngineDDSConfig& ddsConfig = *m_engineConfig->m_engineDDSConfig;
    platform::TypePtr type;
    try {
        type = ddsConfig.ExtractDynamicType(publication.typeName);
    } catch (const std::exception&) {
        type.reset();
    }
    if (!type) {
        ZLOG_WARNING << "Skipping dynamic subscription for type";
        return false;
    }

    platform::QosPolicies readerQos;
    try {
        readerQos = ddsConfig.m_userQosProvider->DataReaderQosWithTopicName(topicName);
    } catch (const std::exception&) {
        ZLOG_INFO << "Not specific QOS was found for Topic = " << topicName
                  << " under QOS configuration file. Setting default QOS for DataReader";
        readerQos = ddsConfig.m_userQosProvider->DataReaderQos();
    }
    readerQos.entityName = topicName + "_DR";

    try {
        const std::shared_ptr<platform::Topic> topic = m_participant->CreateTopic(
            topicName, type, type->Name(), platform::QosPolicies::Defaults(platform::QosEntityKind::TOPIC));
        const std::shared_ptr<platform::DataReader> reader = m_subscriber->CreateDataReader(topic, readerQos);
        database.InsertNewReaderRecord(topic->Name(), topic->RegisteredTypeName(), readerQos.entityName, type, topic,
                                       reader);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Error in InsertNewReaderRecord. Error = " << error.what();
        return false;
    }

    try {
        const std::shared_ptr<ActiveInputRecord> record = database.GetReaderRecordByTopicName(topicName);
        if (!record) {
            throw std::runtime_error("No record was found for " + topicName);
        }
        record->m_topicProcessor = std::make_shared<ActiveTopicProcessor>(
            record->m_reader, record->m_dynamicType, m_asyncWaitSet, m_sampleSink, m_engineConfig, m_engineDB);
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Operation" << " AddTopicDissector to topic  = " << topicName << ". " << error.what()
                   << ". Ignoring this Topic";
        return false;
    }
    return true;
}

void ActivePublicationProcessor::StartMonitoring(const platform::PublicationSample& publication) {
    const std::string& topicName = publication.data.topicName;
    const std::shared_ptr<ActiveInputRecord> record = Database().GetReaderRecordByTopicName(topicName);
    if (!record || !record->m_topicProcessor) {
        // The engine emptied its registry meanwhile: it is shutting down.
        ZLOG_DEBUG << "No record was found for " << topicName;
        return;
    }

    // The report of the writer is delivered before the new reader is enabled, so the host sees it before any of
    // the topic's user data. A failure to report it does not keep the topic from being monitored.
    try {
        std::shared_ptr<DDSSample> sample =
            AssembleSample(SampleMetadata::Received(publication.info, "DataWriterEndpointDiscovery"),
                           [&](const std::shared_ptr<DDSSample>& assembled) {
                               FeedOutputterWithPublicationData(assembled, publication.data);
                           });
        ZLOG_DEBUG << "Successful message dissection";
        DeliverSample(std::make_shared<ActiveDissectedSample>(std::move(sample), this, DISCOVERY_DATA));
    } catch (const std::exception& error) {
        ZLOG_ERROR << "Operation" << " error reporting the DataWriter of Topic " << topicName << " : "
                   << error.what();
    }

    if (record->m_topicProcessor->InitializeDissectorDataHandlers()) {
        record->m_reader->Enable();
        ZLOG_INFO << "Starting to monitor Topic " << record->m_topicName;
    } else {
        ZLOG_ERROR << "Unable to Initialize Dissectors DataHandler for TopicName. Ignoring Topic "
                   << record->m_topicName;
    }
}

void ActivePublicationProcessor::FeedOutputterWithPublicationData(
    const std::shared_ptr<DDSSample>& sample, const platform::PublicationBuiltinTopicData& publication) {
    ZLOG_TRACE << "FeedOutputterWithPublicationData";
    Outputter& outputter = sample->m_outputter;
    outputter.m_tempJson = OrderedJson::object();
    const std::string guid = GuidText(publication.key);
    outputter.AddValueString(GROUP, "entity_name", FixedText(publication.publicationName, 1001),
                             publication.publicationName);
    outputter.AddValueString(GROUP, "entity_guid", guid + '\0', guid);
    outputter.AddValueString(GROUP, "topic_name", FixedText(publication.topicName, 256), publication.topicName);
    outputter.AddValueString(GROUP, "type_name", FixedText(publication.typeName, 256), publication.typeName);
    outputter.m_sampleJson[GROUP] = outputter.m_tempJson;
}
