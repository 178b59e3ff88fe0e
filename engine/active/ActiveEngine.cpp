#include "active/ActiveEngine.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "active/ActiveEngineDB.h"
#include "active/ActivePublicationEventsHandler.h"
#include "active/ActiveTopicProcessor.h"
#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/Logger.h"
#include "platform/domain/ParticipantFactory.h"

using Zendrix::EngineOperationMode;

namespace {

constexpr const char* SUBSCRIBER_NAME = "Subscriber";

// "\"A\", \"B\"", or `none` when there are no names.
std::string QuotedList(const std::vector<std::string>& names, const std::string& none) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "\"" : ", \"") + name + "\"";
    }
    return text.empty() ? none : text;
}

// Runs one clean-up step; a failure is logged and the next steps still run.
void CleanUpStep(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception&) {
        ZLOG_TRACE << "Error ActiveEngine destruction";
    }
}

} // namespace

ActiveEngine::ActiveEngine(std::shared_ptr<EngineConfig> engineConfig) : DDSEngine(std::move(engineConfig)) {}

ActiveEngine::~ActiveEngine() {
    // A failed Init or a missing Terminate must not leave worker threads running on a released engine.
    ReleaseEntities();
}

ActiveEngineDB& ActiveEngine::Database() const { return dynamic_cast<ActiveEngineDB&>(*m_engineDB); }

std::vector<std::shared_ptr<ActiveTopicProcessor>> ActiveEngine::TopicProcessors() const {
    std::vector<std::shared_ptr<ActiveTopicProcessor>> processors;
    if (const auto database = std::dynamic_pointer_cast<ActiveEngineDB>(m_engineDB)) {
        for (const auto& [topicName, record] : database->ReaderRecords()) {
            if (record->m_topicProcessor) {
                processors.push_back(record->m_topicProcessor);
            }
        }
    }
    return processors;
}

bool ActiveEngine::IsMonitoringMode() const {
    const EngineOperationMode mode = m_engineConfig->m_engineOperationMode;
    return mode == EngineOperationMode::ACTIVE_STATIC_MONITORING ||
           mode == EngineOperationMode::ACTIVE_DYNAMIC_MONITORING;
}

void ActiveEngine::Init() {
    ZLOG_DEBUG << "Init";
    DDSEngine::Init();
    platform::ParticipantFactory::SetAutoenableCreatedEntities(false);
    CreateDDSEntities();
    m_sampleSink = MakeSampleSink();
    m_engineDB = std::make_shared<ActiveEngineDB>(m_engineConfig, m_topicsWaitSet, m_sampleSink);

    switch (m_engineConfig->m_engineOperationMode) {
    case EngineOperationMode::ACTIVE_DYNAMIC_MONITORING:
        ZLOG_DEBUG << "Initializing Engine according to ACTIVE_DYNAMIC_MONITORING Operation Mode";
        InitializedPublicationListener();
        break;
    case EngineOperationMode::ACTIVE_STATIC_MONITORING:
        ZLOG_DEBUG << "Initializing Engine according to ACTIVE_STATIC_MONITORING Operation Mode";
        ExtractDataReadersFromConfig();
        CreateTopicsDissectorsByConfig();
        InitializeTopicDissectorsHandlerByConfig();
        break;
    case EngineOperationMode::MESSAGE_INJECTION:
        ZLOG_DEBUG << "Initializing Engine according to MESSAGE_INJECTION Operation Mode";
        ExtractDataWritersFromConfig();
        InitializeTypeDissectorsByConfig();
        break;
    default:
        break;
    }
}

void ActiveEngine::CreateDDSEntities() {
    const EngineDDSConfig& ddsConfig = *m_engineConfig->m_engineDDSConfig;
    if (!ddsConfig.m_participantConfigLoaded || !ddsConfig.m_domainInfo) {
        throw std::runtime_error(
            "no DDS participant complient file was loaded by the engine. Cannot create participant");
    }
    try {
        const DomainInfo& domainInfo = *ddsConfig.m_domainInfo;
        const std::string configurationName = domainInfo.participantLibraryName + "::" + domainInfo.participantName;
        if (!ddsConfig.m_userQosProvider) {
            throw std::runtime_error("no DDS-XML document store is loaded");
        }
        const platform::ParticipantConfig participantConfig =
            ddsConfig.m_userQosProvider->CreateParticipantConfig(configurationName);
        m_participant = platform::DomainParticipant::Create(participantConfig, m_engineConfig->m_domainId);
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("Exception in Participant Creation: ") + error.what());
    }
    if (!IsMonitoringMode()) {
        return;
    }

    m_subscriber = m_participant->FindSubscriber(SUBSCRIBER_NAME);
    if (!m_subscriber) {
        const DomainInfo& domainInfo = *ddsConfig.m_domainInfo;
        const std::string participant = domainInfo.participantLibraryName + "::" + domainInfo.participantName;
        throw std::runtime_error(std::string("No Subscribers is defined under loaded DDS participant configuration "
                                             "file: the monitoring modes read through a subscriber named \"") +
                                 SUBSCRIBER_NAME + "\", and participant " + participant + " defines " +
                                 QuotedList(m_participant->SubscriberNames(), "no subscriber"));
    }
    // Readers created later (publication discovery) start disabled, and so do the definition's readers when the
    // participant is enabled: each is enabled once its handler is attached.
    m_subscriber->SetAutoenableCreatedEntities(false);

    platform::AsyncWaitSetProperty property;
    property.threadPoolSize = static_cast<int32_t>(m_engineConfig->m_threadPoolSize);
    property.threadNamePrefix = "TopicDissectorWorker";
    property.level = 4;
    m_topicsWaitSet = std::make_shared<platform::AsyncWaitSet>(property);
}

void ActiveEngine::ExtractDataReadersFromConfig() const {
    const EngineDDSConfig& ddsConfig = *m_engineConfig->m_engineDDSConfig;
    // Walked by full name, the key under which the first reader of a topic wins.
    std::map<std::string, Zendrix::ReaderInfo> readers;
    for (const auto& [name, info] : ddsConfig.m_domainInfo->dataReaders) {
        readers.emplace(info.entityFullName, info);
    }
    for (const auto& [fullName, info] : readers) {
        const platform::TypePtr type = ddsConfig.ExtractDynamicType(info.typeName);
        const std::shared_ptr<platform::DataReader> reader = m_participant->LookupDataReader(fullName);
        if (!reader) {
            ZLOG_ERROR << "No DataReader was found - Name = " << fullName << "to Topic - " << info.topicName;
            continue;
        }
        Database().InsertNewReaderRecord(info.topicName, info.typeName, fullName, type, nullptr, reader);
    }
}

void ActiveEngine::CreateTopicsDissectorsByConfig() {
    ZLOG_DEBUG << "CreateTopicsDissectorsByConfig";
    ActiveEngineDB& database = Database();
    for (const auto& [topicName, entry] : database.ReaderRecords()) {
        try {
            const std::shared_ptr<ActiveInputRecord> record = database.GetReaderRecordByTopicName(topicName);
            if (!record) {
                throw std::runtime_error("No record was found for " + topicName);
            }
            record->m_topicProcessor = std::make_shared<ActiveTopicProcessor>(
                record->m_reader, record->m_dynamicType, m_topicsWaitSet, m_sampleSink, m_engineConfig, m_engineDB);
        } catch (const std::exception& error) {
            throw std::runtime_error("CreateTopicsDissectorsByConfig" +
                                     std::string(" Error creating topic dissector to topic ") + topicName +
                                     " error = " + error.what());
        }
        ZLOG_DEBUG << "Succesfully Added Topic Dissector to " << topicName;
    }
}

void ActiveEngine::InitializeTopicDissectorsHandlerByConfig() {
    for (const auto& [topicName, record] : Database().ReaderRecords()) {
        if (!record->m_topicProcessor->InitializeDissectorDataHandlers()) {
            throw std::runtime_error("Unable to InitializeTopicDissectorsHandlerByConfig for TopicName = " +
                                     topicName);
        }
    }
}

void ActiveEngine::InitializedPublicationListener() {
    platform::AsyncWaitSetProperty property;
    property.threadPoolSize = 1;
    property.level = 3;
    property.threadNamePrefix = "BuiltinTopicsWorker";
    m_builtinTopicsWaitSet = std::make_shared<platform::AsyncWaitSet>(property);

    const std::shared_ptr<platform::PublicationDiscoveryReader>& publications = m_participant->PublicationReader();
    if (!publications) {
        throw std::runtime_error("The participant has no reader of the publication built-in topic");
    }
    const platform::StatusConditionPtr& condition = publications->GetStatusCondition();
    condition->SetEnabledStatuses(platform::DATA_AVAILABLE_STATUS);
    auto processor = std::make_shared<ActivePublicationProcessor>(
        publications, m_participant, m_subscriber, m_topicsWaitSet, m_sampleSink, m_engineConfig, m_engineDB);
    m_publicationEventsHandler = std::make_shared<ActivePublicationEventsHandler>(processor);
    condition->SetHandler(*m_publicationEventsHandler);
    m_builtinTopicsWaitSet->AttachCondition(condition);
}

void ActiveEngine::Run() {
    ZLOG_DEBUG << "Run";
    if (!m_participant) {
        throw std::runtime_error("DDSParticipant is nil");
    }
    try {
        m_participant->Enable();
    } catch (const std::exception& error) {
        throw std::runtime_error(std::string("Exception in DDSParticipant->enable: ") + error.what());
    }
    if (!IsMonitoringMode()) {
        return;
    }
    m_topicsWaitSet->Start();
    if (m_engineConfig->m_engineOperationMode == EngineOperationMode::ACTIVE_DYNAMIC_MONITORING) {
        m_builtinTopicsWaitSet->Start();
        return;
    }
    for (const auto& [topicName, record] : Database().ReaderRecords()) {
        record->m_reader->Enable();
        ZLOG_INFO << "Starting to monitor Topic " << topicName;
    }
}

void ActiveEngine::Terminate() {
    ZLOG_DEBUG << "Terminate";
    ReleaseEntities();
}

void ActiveEngine::ReleaseEntities() {
    {
        const std::unique_lock injections(m_injectionMutex);
        m_shuttingDown = true;
    }
    // The wait-sets stop first, and Stop waits for running handlers: no processor is released while it still
    // dissects a batch, and the discovery worker adds no record once the registry is emptied. Every step runs even
    // when an earlier one failed, so that the participant is closed and no thread outlives the engine.
    CleanUpStep([this] {
        if (m_builtinTopicsWaitSet) {
            m_builtinTopicsWaitSet->Stop();
            m_builtinTopicsWaitSet.reset();
        }
        if (m_publicationEventsHandler) {
            // The condition's copy of the handler keeps the processor, which keeps the participant.
            m_participant->PublicationReader()->GetStatusCondition()->SetHandler({});
            m_publicationEventsHandler.reset();
        }
    });
    // The runs under way stop delivering, so that Stop returns without waiting for the listener to work through
    // their batches; what they leave is counted in each reader's loss total.
    CleanUpStep([this] {
        for (const auto& processor : TopicProcessors()) {
            processor->StopDelivering();
        }
    });
    CleanUpStep([this] {
        if (m_topicsWaitSet) {
            m_topicsWaitSet->Stop();
        }
    });
    CleanUpStep([this] {
        for (const auto& processor : TopicProcessors()) {
            processor->ReportLossTotal();
        }
    });
    CleanUpStep([this] {
        if (auto database = std::dynamic_pointer_cast<ActiveEngineDB>(m_engineDB)) {
            database->Terminate();
        }
    });
    CleanUpStep([this] { m_topicsWaitSet.reset(); });
    CleanUpStep([this] { m_subscriber.reset(); });
    CleanUpStep([this] {
        if (m_participant) {
            m_participant->Close();
            m_participant.reset();
        }
    });
}
