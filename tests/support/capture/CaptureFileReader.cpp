#include "support/capture/CaptureFileReader.h"

#include <boost/asio/thread_pool.hpp>

#include <mutex>

#include "passive/capture/PassiveEthernetPacketsProcessor.h"

CaptureFileContents ReadCaptureFile(const std::filesystem::path& path) {
    CaptureFileContents contents;
    std::mutex mutex;
    // One consumer thread: messages are taken in the order in which they were queued.
    auto pool = std::make_shared<boost::asio::thread_pool>(1);
    std::weak_ptr<MessageQueueManager<RTPSMessage>> weakQueue;
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(pool, [&]() {
        auto message = weakQueue.lock()->Pop();
        std::lock_guard<std::mutex> lock(mutex);
        contents.messages.push_back(std::move(message));
    });
    weakQueue = queue;
    auto processor = std::make_shared<PassiveEthernetPacketsProcessor>();
    processor->Init(path.string(), queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
    processor->Operation();
    pool->join();
    contents.counters = processor->Statistics();
    processor->Terminate();
    return contents;
}
