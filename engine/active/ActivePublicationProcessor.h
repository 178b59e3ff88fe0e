#pragma once
// Publication discovery of ACTIVE_DYNAMIC_MONITORING: for each data writer the domain announces, of a topic the
// engine does not read yet and of a type it knows, creates the topic and a reader named after the topic with "_DR"
// appended (QoS from the user's DDS-XML files), registers them, reports the writer to the host as a discovery
// sample of "EndpointDiscoveryType" and then starts the new reader's topic processor. Runs on the one
// "BuiltinTopicsWorker" thread.
#include <memory>

#include "core/DataProcessor.h"
#include "platform/domain/AsyncWaitSet.h"
#include "platform/domain/DomainParticipant.h"
#include "platform/domain/PublicationDiscoveryReader.h"
#include "platform/domain/Subscriber.h"

class ActiveEngineDB;

class ActivePublicationProcessor : public DataProcessor {
public:
    ActivePublicationProcessor(std::shared_ptr<platform::PublicationDiscoveryReader> publicationReader,
                               std::shared_ptr<platform::DomainParticipant> participant,
                               std::shared_ptr<platform::Subscriber> subscriber,
                               std::shared_ptr<platform::AsyncWaitSet> asyncWaitSet, DissectedSampleSink sampleSink,
                               std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB);
    ~ActivePublicationProcessor() override;

    bool CreateBenchmarkLogger() override;
    // Processes one batch of publication samples.
    void Operation() override;
    void Terminate() override;

    // Writes the writer's discovery members into the sample as "SampleData".
    void FeedOutputterWithPublicationData(const std::shared_ptr<DDSSample>& sample,
                                          const platform::PublicationBuiltinTopicData& publication);

private:
    // Subscribes to the writer's topic unless it is read already or its type is unknown; true when a new reader
    // was registered.
    bool SubscribeToTopic(const platform::PublicationBuiltinTopicData& publication);
    // Reports the writer, then attaches the topic's processor and enables its reader.
    void StartMonitoring(const platform::PublicationSample& publication);

    ActiveEngineDB& Database() const;

    std::shared_ptr<platform::PublicationDiscoveryReader> m_publicationReader;
    std::shared_ptr<platform::DomainParticipant> m_participant;
    std::shared_ptr<platform::Subscriber> m_subscriber;
    std::shared_ptr<platform::AsyncWaitSet> m_asyncWaitSet;
};
