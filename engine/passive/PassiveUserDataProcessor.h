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
//
// While a live capture runs, the queue holds at most QUEUE_BOUND: producers ask QueueFull() before they hand a
// sample on and drop it, undecoded, when it is. A sample counts its own bytes plus ITEM_OVERHEAD (its records and
// its run); it keeps the datagram it came in alive until it is decoded.
class PassiveUserDataProcessor : public DataProcessor {
public:
    static constexpr size_t ITEM_OVERHEAD = 512;
    static constexpr MessageQueueManager<RTPSUserDataMessage>::Bound QUEUE_BOUND{8192, 32 * 1024 * 1024};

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

    // `mayDefer`: as MessageQueueManager::Enqueue.
    void Enqueue(std::shared_ptr<RTPSUserDataMessage> message, bool mayDefer = true);
    // Whether a live capture runs and the queue is at its bound: the sample is to be dropped, not enqueued.
    bool QueueFull() const;
    bool HasQueuedMessages() const;
    size_t QueuedMessages() const;

private:
    void Dissect(const std::shared_ptr<RTPSUserDataMessage>& message);

    PassiveEngineDB& m_passiveEngineDB;
    std::unique_ptr<MessageQueueManager<RTPSUserDataMessage>> m_messageQueue;
};
