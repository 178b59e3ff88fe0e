// Live capture from the loopback adapter inside a private network namespace: datagrams sent to 127.0.0.1 are
// captured, the RTPS ones queued, and Terminate ends the loop.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "passive/capture/PassiveEthernetPacketsProcessor.h"
#include "support/OnlyLoopback.h"

namespace {

void SendTo(uint16_t port, const std::vector<uint8_t>& payload) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    close(fd);
}

TEST(CaptureLiveTest, LoopbackDatagramsAreCapturedAndTheRtpsOnesQueued) {
    SKIP_UNLESS_ONLY_LOOPBACK();
    auto pool = std::make_shared<boost::asio::thread_pool>(1);
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> payloads;
    std::weak_ptr<MessageQueueManager<RTPSMessage>> weak;
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(pool, [&]() {
        auto message = weak.lock()->Pop();
        std::lock_guard<std::mutex> lock(mutex);
        payloads.push_back(*message->payload);
    });
    weak = queue;
    auto processor = std::make_shared<PassiveEthernetPacketsProcessor>();
    processor->Init("lo", queue, PassiveEthernetPacketsProcessor::NIC);
    processor->RunOnThread();

    std::vector<uint8_t> rtps{'R', 'T', 'P', 'S', 2, 3, 1, 0x10};
    rtps.resize(40, 7);
    // The capture starts asynchronously: send until one datagram is seen, at most for five seconds.
    for (int attempt = 0; attempt < 50; ++attempt) {
        SendTo(7400, {0});
        SendTo(7400, rtps);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(mutex);
        if (!payloads.empty()) {
            break;
        }
    }
    processor->Terminate();
    pool->join();
    ASSERT_FALSE(payloads.empty());
    for (const auto& payload : payloads) {
        EXPECT_EQ(payload, rtps);
    }
    EXPECT_GT(processor->Statistics().notRtps, 0u) << "the one-byte datagrams were captured and dropped";
}

TEST(CaptureLiveTest, AdapterThatIsNotEthernetIsRefused) {
    SKIP_UNLESS_ONLY_LOOPBACK();
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(std::make_shared<boost::asio::thread_pool>(1),
                                                                     []() {});
    PassiveEthernetPacketsProcessor processor;
    try {
        processor.Init("any", queue, PassiveEthernetPacketsProcessor::NIC);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Init The  engine only supports Ethernet networks");
    }
}

} // namespace
