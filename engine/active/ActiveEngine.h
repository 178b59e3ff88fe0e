#pragma once
// Layer active (engine/active, zendrix_active): the engine that joins the live domain, its database and its
// processors. Uses the model, config, the helpers, the log and the platform; never the passive engine or capture.
// Naming: class data members `m_x`. A GUID is the platform's `Guid`, written as "0x" + 32 lower-case hex digits.
//
// The engine of the modes that join the live domain: ACTIVE_STATIC_MONITORING reads the data readers of the user's
// participant definition, ACTIVE_DYNAMIC_MONITORING reads every topic a discovered writer publishes in a known type,
// MESSAGE_INJECTION writes samples through the definition's data writers. The participant is built disabled from
// the definition; Run enables it once every handler is attached.
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/DDSEngine.h"
#include "dissection/OrderedJson.h"
#include "platform/domain/AsyncWaitSet.h"
#include "platform/domain/DomainParticipant.h"
#include "platform/domain/Subscriber.h"

class ActiveEngineDB;
class ActiveTopicProcessor;
class ActivePublicationEventsHandler;

class ActiveEngine : public DDSEngine {
public:
    explicit ActiveEngine(std::shared_ptr<EngineConfig> engineConfig);
    ~ActiveEngine() override;

    // Exceptions of every step pass on; what was created stays until Terminate or destruction.
    void Init();
    void Run();
    // Stops the worker threads and closes the participant; lets no std::exception out. Safe on a partly built
    // engine and when called again.
    void Terminate();

    // Writes one sample, given as the "SampleData" document, through the writer of that full name. May run on
    // several host threads at once, and during Terminate: from Terminate on it throws "... the engine is shutting
    // down", and Terminate waits for the writes that run.
    void InjectMessage(const std::string& dataWriterName, const OrderedJson& sample, bool blocking,
                       bool validateUnusedFields);

private:
    void CreateDDSEntities();
    void ExtractDataReadersFromConfig() const;
    void CreateTopicsDissectorsByConfig();
    void InitializeTopicDissectorsHandlerByConfig();
    void InitializedPublicationListener();
    void ExtractDataWritersFromConfig();
    void InitializeTypeDissectorsByConfig();

    // Terminate's work, also done by the destructor for an engine that was not terminated.
    void ReleaseEntities();
    ActiveEngineDB& Database() const;
    // The topic processors of the reader registry; none before Init made the database.
    std::vector<std::shared_ptr<ActiveTopicProcessor>> TopicProcessors() const;
    bool IsMonitoringMode() const;

    std::shared_ptr<platform::DomainParticipant> m_participant;
    std::shared_ptr<platform::Subscriber> m_subscriber;
    std::shared_ptr<platform::AsyncWaitSet> m_topicsWaitSet;
    std::shared_ptr<platform::AsyncWaitSet> m_builtinTopicsWaitSet;
    std::shared_ptr<ActivePublicationEventsHandler> m_publicationEventsHandler;
    // Shared by InjectMessage calls, taken exclusively by Terminate before it empties the writer registry.
    std::shared_mutex m_injectionMutex;
    bool m_shuttingDown = false;
};
