// PASSIVE_DYNAMIC_MONITORING on the loopback adapter of a private network namespace: the UDP payloads of a recorded
// ddsperf capture are sent again on lo, and the live capture yields the same discovery and KeyedSeq samples as
// dissecting the file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/OnlyLoopback.h"
#include "support/core/EngineTestSupport.h"
#include "support/passive/CollectingListener.h"

using namespace Zendrix;

namespace {

// The UDP payloads of a classic pcap file of unfragmented Ethernet/IPv4/UDP frames, in file order.
std::vector<std::string> UdpPayloads(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    in.ignore(24);
    std::vector<std::string> payloads;
    for (;;) {
        char record[16];
        if (!in.read(record, 16)) {
            break;
        }
        uint32_t caplen = 0;
        std::memcpy(&caplen, record + 8, 4);
        std::string frame(caplen, '\0');
        in.read(frame.data(), caplen);
        const size_t udp = 14 + static_cast<size_t>(frame[14] & 0x0f) * 4;
        if (frame.size() > udp + 8 && frame[23] == 17) {
            payloads.push_back(frame.substr(udp + 8));
        }
    }
    return payloads;
}

class PassiveMonitoringLiveTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(PassiveMonitoringLiveTest, LoopbackTrafficIsDissectedLive) {
    SKIP_UNLESS_ONLY_LOOPBACK();
    EngineTestEnvironment environment;
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::PASSIVE_DYNAMIC_MONITORING;
    configuration.monitoredInterfaceName = "lo";
    configuration.threadPoolSize = GetParam();
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    CollectingListener listener;
    Orvanta engine;
    engine.Init(configuration);
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    engine.Run();
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the capture is open

    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(7400);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const std::string& payload :
         UdpPayloads((std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / "ddsperf_keyedseq.pcap").string())) {
        // Back to back: the data right behind its writer's announcement is decoded with it.
        sendto(sender, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    }
    close(sender);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (listener.UserJson().size() < 6 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.Shutdown();

    EXPECT_EQ(listener.DiscoveryOfTopic("ParticipantDiscovery").size(), 38u);
    EXPECT_EQ(listener.DiscoveryOfTopic("DataWriterEndpointDiscovery").size(), 9u);
    EXPECT_EQ(listener.DiscoveryOfTopic("DataReaderEndpointDiscovery").size(), 5u);
    std::set<uint64_t> seqs;
    for (const auto& sample : listener.UserJson()) {
        EXPECT_EQ(sample["SampleMetaData"]["CommonMetaData"]["topic_name"], "DDSPerfRDataKS");
        EXPECT_EQ(sample["SampleMetaData"]["PassiveMetaData"]["UDPHeader"]["dst_port"], 7400);
        seqs.insert(sample["SampleData"]["seq"].get<uint64_t>());
    }
    EXPECT_EQ(seqs, (std::set<uint64_t>{0, 1, 2, 3, 4, 5}));
}

// Samples sent as DATA_FRAG are not reassembled live either: the capture's summary counts each sample once, and no
// frame is taken for a truncated or malformed one.
TEST(PassiveMonitoringFragmentsLiveTest, FragmentedSamplesAreCountedInTheCaptureSummary) {
    SKIP_UNLESS_ONLY_LOOPBACK();
    SKIP_UNLESS_LOGGED(Zendrix::info);
    EngineTestEnvironment environment;
    CapturedLog log;
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::PASSIVE_DYNAMIC_MONITORING;
    configuration.monitoredInterfaceName = "lo";
    configuration.threadPoolSize = 2;
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    {
        Orvanta engine;
        engine.Init(configuration);
        engine.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the capture is open
        const int sender = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(sender, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(7400);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The 8 kB samples of ddsperf_datafrag.pcap, 7 DATA_FRAG submessages each, one datagram per submessage.
        for (const std::string& payload : UdpPayloads(
                 (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "capture" / "ddsperf_datafrag.pcap").string())) {
            sendto(sender, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                   sizeof(target));
        }
        close(sender);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        engine.Shutdown();
    }
    EXPECT_EQ(log.Count("info", "Captured lo: 0 user samples, 0 dropped, 3 fragmented samples skipped (DATA_FRAG)"),
              1u);
}

INSTANTIATE_TEST_SUITE_P(PoolSizes, PassiveMonitoringLiveTest,
                         ::testing::Values(uint64_t{1}, uint64_t{2}, uint64_t{4}));

} // namespace
