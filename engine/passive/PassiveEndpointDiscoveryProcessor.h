#pragma once
#include <boost/asio/thread_pool.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

#include "core/DataProcessor.h"
#include "passive/RTPSGuidKey.h"
#include "passive/capture/MessageQueueManager.h"

class DDSSample;
class PassiveEndPointDiscoveryRecord;
class PassiveEngineDB;
class RTPSDataSubMessage;

// Turns each captured endpoint announcement (SEDP Data(w) and Data(r)) into an endpoint record and one discovery
// sample of EndpointDiscoveryType. For a data writer it first makes sure that a user-data processor exists for the
// announced type and maps the writer's GUID to its record, so that the writer's user data can be decoded.
class PassiveEndpointDiscoveryProcessor : public DataProcessor {
public:
    // threadPool: the pool of the user-data processors this processor creates; not owned (the engine owns it and
    // outlives every run). Throws when the internal type cannot be found or laid out.
    PassiveEndpointDiscoveryProcessor(std::weak_ptr<boost::asio::thread_pool> threadPool,
                                      DissectedSampleSink sampleSink, std::shared_ptr<EngineConfig> engineConfig,
                                      std::shared_ptr<EngineDB> engineDB);
    ~PassiveEndpointDiscoveryProcessor() override;

    using DataProcessor::Init;
    void Init(std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> inputQueue);
    // Called with every announcement taken from the queue once it has been processed, also when that failed. Set
    // before the first announcement is queued.
    void OnAnnouncementDone(std::function<void(const RTPSDataSubMessage*)> done);
    void Terminate() override;
    bool CreateBenchmarkLogger() override;
    // Processes one queued announcement; lets no exception out.
    void Operation() override;

    // Decodes topic name, type name and endpoint GUID into the record and word 4 of the key. A list that runs past
    // the payload ends the walk with what was decoded before.
    void ParseMessage(std::span<const std::byte> parameters, const std::shared_ptr<RTPSDataSubMessage>& message,
                      const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record, RTPSGuidKey& key);
    // The key under which an announcement maps its endpoint: the announcing participant's prefix and the entity id
    // of the announced GUID (0 when the list carries none or does not decode).
    static RTPSGuidKey AnnouncedEndpointKey(const RTPSDataSubMessage& message);
    // Maps a writer: the user-data processor of its type (created on the first writer of the type) and its record
    // under the key, replacing an older record. message may be null (a writer the host declared). Throws
    // std::runtime_error when the record lacks a name or GUID, or the type is not defined.
    void CreatePassiveUserDataProcessor(const std::shared_ptr<RTPSDataSubMessage>& message,
                                        const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record,
                                        const RTPSGuidKey& key);
    void FeedOutputterByRecord(const std::shared_ptr<DDSSample>& sample,
                               const std::shared_ptr<PassiveEndPointDiscoveryRecord>& record);

private:
    void Process(const std::shared_ptr<RTPSDataSubMessage>& message);

    PassiveEngineDB& m_passiveEngineDB;
    std::weak_ptr<MessageQueueManager<RTPSDataSubMessage>> m_inputQueue;
    std::weak_ptr<boost::asio::thread_pool> m_threadPool;
    std::function<void(const RTPSDataSubMessage*)> m_announcementDone;
};
