#pragma once
#include <boost/asio/thread_pool.hpp>

#include <memory>
#include <string>

#include "core/DataProcessor.h"
#include "passive/capture/MessageQueueManager.h"

class PassiveEngineDB;
class RTPSUserDataMessage;

// Decodes the captured user data of every writer of one type into samples. Owns its queue; each appended message
// posts one run of Operation on the engine's main pool, and runs of one processor proceed at once on different
// messages. The queue's task refers to the processor without owning it: the engine joins its pools before the
// database releases its processors.
class PassiveUserDataProcessor : public DataProcessor {
public:
    // Throws what laying out the type throws.
    PassiveUserDataProcessor(std::string typeName, platform::TypePtr dynamicType,
                             std::shared_ptr<boost::asio::thread_pool> threadPool, DissectedSampleSink sampleSink,
                             std::shared_ptr<EngineConfig> engineConfig, std::shared_ptr<EngineDB> engineDB);
    ~PassiveUserDataProcessor() override;

    bool CreateBenchmarkLogger() override;
    // Decodes one queued message into one sample for the sink. Lets no exception out: a message that fails is
    // logged and dropped.
    void Operation() override;
    void Terminate() override {}

    void Enqueue(std::shared_ptr<RTPSUserDataMessage> message);
    bool HasQueuedMessages() const;
    size_t QueuedMessages() const;

private:
    void Dissect(const std::shared_ptr<RTPSUserDataMessage>& message);

    PassiveEngineDB& m_passiveEngineDB;
    std::unique_ptr<MessageQueueManager<RTPSUserDataMessage>> m_messageQueue;
};
