// The active modes end to end through the public class, against Cyclone DDS's ddsperf on the loopback interface:
// monitoring its KeyedSeq topic from the participant definition and by publication discovery, and injecting
// KeyedSeq samples that ddsperf, or a second engine, receives.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "EngineListener.h"
#include "Orvanta.h"
#include "support/CapturedLog.h"
#include "support/PeerProcess.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;
using testing_support::PeerProcess;
namespace fs = std::filesystem;

namespace {

constexpr const char* DDSPERF_TOPIC = "DDSPerfRDataKS";
constexpr auto PATIENCE = std::chrono::seconds(15); // bound of every wait; the peers end sooner

std::string TypesFile() { return (fs::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string(); }
std::string ParticipantFile() {
    return (fs::path(ZENDRIX_TEST_DATA_DIR) / "active" / "ddsperf_participant.xml").string();
}

EngineConfiguration Configuration(EngineOperationMode mode, const std::string& participant, int64_t domainId) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = mode;
    configuration.threadPoolSize = 2;
    configuration.ddsConfigurationFilesPath = {TypesFile(), ParticipantFile()};
    configuration.domainParticipantName = participant;
    configuration.domainId = domainId;
    configuration.enableJsonOutput = true;
    configuration.enableMapOutput = true;
    return configuration;
}

// One delivery to the listener, in arrival order.
struct Delivery {
    bool discovery = false;
    nlohmann::json json;                      // set for the JSON handlers
    std::map<std::string, std::string> map;   // set for the map handlers
    bool isMap = false;
};

class CollectingListener : public EngineListener {
public:
    void OnUserDataJson(const std::string& json) override { Add({false, nlohmann::json::parse(json), {}, false}); }
    void OnUserDataMap(const std::map<std::string, std::string>& map) override { Add({false, {}, map, true}); }
    void OnDiscoveryDataJson(const std::string& json) override { Add({true, nlohmann::json::parse(json), {}, false}); }
    void OnDiscoveryDataMap(const std::map<std::string, std::string>& map) override { Add({true, {}, map, true}); }

    // Waits, bounded, until `predicate` holds for the deliveries; returns whether it does.
    bool WaitFor(const std::function<bool(const std::vector<Delivery>&)>& predicate) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PATIENCE, [&] { return predicate(m_deliveries); });
    }
    std::vector<Delivery> Deliveries() {
        std::lock_guard lock(m_mutex);
        return m_deliveries;
    }

private:
    void Add(Delivery delivery) {
        std::lock_guard lock(m_mutex);
        m_deliveries.push_back(std::move(delivery));
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Delivery> m_deliveries;
};

std::string TopicOf(const Delivery& delivery) {
    if (delivery.isMap) {
        const auto found = delivery.map.find("SampleMetaData.CommonMetaData.topic_name");
        return found == delivery.map.end() ? std::string() : found->second;
    }
    return delivery.json["SampleMetaData"]["CommonMetaData"].value("topic_name", "");
}

// Valid user samples of ddsperf's topic (a key-only sample of an unregistered instance has seq 0).
size_t CountUserSamples(const std::vector<Delivery>& deliveries, bool maps) {
    size_t count = 0;
    for (const Delivery& delivery : deliveries) {
        if (!delivery.discovery && delivery.isMap == maps && TopicOf(delivery) == DDSPERF_TOPIC) {
            ++count;
        }
    }
    return count;
}

// Names of this process's threads.
std::vector<std::string> ThreadNames() {
    std::vector<std::string> names;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

bool HasEngineWorker(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (name.rfind("TopicDissector", 0) == 0 || name.rfind("BuiltinTopics", 0) == 0) {
            return true;
        }
    }
    return false;
}

class ActiveEngineLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::OnlyLoopbackIsUp()) {
            GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
        }
    }
    EngineTestEnvironment m_environment;
};

TEST_F(ActiveEngineLiveTest, StaticMonitoringDeliversDdsperfKeyedSeqAsJsonAndMap) {
    CollectingListener listener;
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "PerfParticipants::Monitor", 31));
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_USER_DATA_MAP);
    engine.Run();

    PeerProcess ddsperf({"ddsperf", "-i", "31", "-D", "5", "pub", "20Hz", "size", "100"}, 12);
    const bool received = listener.WaitFor([](const std::vector<Delivery>& deliveries) {
        return CountUserSamples(deliveries, false) >= 5 && CountUserSamples(deliveries, true) >= 5;
    });
    EXPECT_TRUE(HasEngineWorker(ThreadNames())); // the workers have named themselves by their first batch
    ddsperf.Stop();
    engine.Shutdown();
    ASSERT_TRUE(received) << ddsperf.Output();
    EXPECT_FALSE(HasEngineWorker(ThreadNames()));

    size_t checked = 0;
    for (const Delivery& delivery : listener.Deliveries()) {
        if (delivery.isMap) {
            if (delivery.map.at("SampleData.seq") == "0") {
                continue; // a key-only sample, should ddsperf unregister its instance on stopping
            }
            EXPECT_EQ(delivery.map.at("SampleData.keyval"), "0");
            EXPECT_EQ(delivery.map.at("SampleMetaData.CommonMetaData.domain_id"), "0");
        } else {
            const nlohmann::json& data = delivery.json.at("SampleData");
            if (data.at("seq") == 0) {
                continue;
            }
            EXPECT_EQ(data.at("keyval"), 0);
            EXPECT_EQ(data.at("baggage").size(), 88u) << data.dump(); // ddsperf's size 100 less seq, keyval, length
            EXPECT_EQ(delivery.json.at("SampleMetaData").at("CommonMetaData").at("topic_name"), DDSPERF_TOPIC);
        }
        ++checked;
    }
    EXPECT_GE(checked, 10u);
}

TEST_F(ActiveEngineLiveTest, DynamicMonitoringReportsTheWriterBeforeItsData) {
    CapturedLog log;
    CollectingListener listener;
    Orvanta engine;
    engine.Init(
        Configuration(EngineOperationMode::ACTIVE_DYNAMIC_MONITORING, "PerfParticipants::DiscoveryMonitor", 32));
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON | ON_DISCOVERY_DATA_MAP);
    engine.Run();

    PeerProcess ddsperf({"ddsperf", "-i", "32", "-D", "5", "pub", "20Hz", "size", "100"}, 12);
    const bool received = listener.WaitFor(
        [](const std::vector<Delivery>& deliveries) { return CountUserSamples(deliveries, false) >= 3; });
    ddsperf.Stop();
    engine.Shutdown();
    ASSERT_TRUE(received) << ddsperf.Output();
    EXPECT_FALSE(HasEngineWorker(ThreadNames()));

    const std::vector<Delivery> deliveries = listener.Deliveries();
    int firstDiscovery = -1;
    int firstUserData = -1;
    int discoveries = 0;
    for (size_t index = 0; index < deliveries.size(); ++index) {
        const Delivery& delivery = deliveries[index];
        if (delivery.discovery && !delivery.isMap && delivery.json["SampleData"]["topic_name"] == DDSPERF_TOPIC) {
            ++discoveries;
            if (firstDiscovery < 0) {
                firstDiscovery = static_cast<int>(index);
            }
            const nlohmann::json& data = delivery.json["SampleData"];
            EXPECT_EQ(data["type_name"], "KeyedSeq");
            EXPECT_EQ(data["entity_name"], "");
            const std::string guid = data["entity_guid"];
            EXPECT_EQ(guid.size(), 34u);
            EXPECT_EQ(guid.find_first_not_of("0123456789abcdef", 2), std::string::npos) << guid;
            EXPECT_EQ(delivery.json["SampleMetaData"]["CommonMetaData"]["topic_name"], "DataWriterEndpointDiscovery");
        }
        if (delivery.discovery && delivery.isMap && delivery.map.at("SampleData.topic_name") == DDSPERF_TOPIC) {
            EXPECT_EQ(delivery.map.at("SampleData.type_name"), "KeyedSeq");
        }
        if (!delivery.discovery && TopicOf(delivery) == DDSPERF_TOPIC && firstUserData < 0) {
            firstUserData = static_cast<int>(index);
        }
    }
    EXPECT_EQ(discoveries, 1); // one reader, one report, however often the writer is announced
    EXPECT_EQ(log.Count("info", std::string("Starting to monitor Topic ") + DDSPERF_TOPIC), 1u);
    EXPECT_EQ(log.Count("debug", std::string("Successfully inserted record of Topic ") + DDSPERF_TOPIC + " to DB"), 1u);
    // Without a default QoS profile in the user's files every new reader takes the default reader QoS.
    EXPECT_EQ(log.Count("info", std::string("Not specific QOS was found for Topic = ") + DDSPERF_TOPIC +
                                    " under QOS configuration file. Setting default QOS for DataReader"),
              1u);
    ASSERT_GE(firstDiscovery, 0);
    EXPECT_LT(firstDiscovery, firstUserData);
}

// A host handler that throws on the discovery report does not keep the discovered topic from being monitored.
TEST_F(ActiveEngineLiveTest, DiscoveredTopicIsMonitoredWhenTheDiscoveryHandlerThrows) {
    class ThrowingOnDiscovery : public CollectingListener {
    public:
        void OnDiscoveryDataJson(const std::string& /*json*/) override { throw std::runtime_error("host failure"); }
    };
    ThrowingOnDiscovery listener;
    Orvanta engine;
    engine.Init(
        Configuration(EngineOperationMode::ACTIVE_DYNAMIC_MONITORING, "PerfParticipants::DiscoveryMonitor", 38));
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    engine.Run();

    PeerProcess ddsperf({"ddsperf", "-i", "38", "-D", "5", "pub", "20Hz", "size", "100"}, 12);
    const bool received = listener.WaitFor(
        [](const std::vector<Delivery>& deliveries) { return CountUserSamples(deliveries, false) >= 3; });
    ddsperf.Stop();
    engine.Shutdown();
    EXPECT_TRUE(received) << ddsperf.Output();
}

TEST_F(ActiveEngineLiveTest, InjectedKeyedSeqReachesDdsperf) {
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PerfParticipants::Monitor", 33));
    engine.Run();
    EXPECT_FALSE(HasEngineWorker(ThreadNames())); // injection runs on the caller's thread

    PeerProcess ddsperf({"ddsperf", "-i", "33", "-D", "5", "-Qsamples:10", "-1", "sub"}, 12);
    for (uint32_t seq = 1; seq <= 60; ++seq) { // 3 s of samples, within ddsperf's run
        if (seq % 2 == 1) {
            engine.InjectMessage("Publisher::KeyedSeqWriter",
                                 R"({"SampleData":{"seq":)" + std::to_string(seq) + R"(,"keyval":0,"baggage":[]}})",
                                 true, true);
        } else {
            engine.InjectMessage("Publisher::KeyedSeqWriter",
                                 std::map<std::string, std::string>{{"SampleData.seq", std::to_string(seq)},
                                                                    {"SampleData.keyval", "0"}},
                                 false, true);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const int status = ddsperf.Wait();
    engine.Shutdown();
    const std::string output = ddsperf.Output();
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("size 12 total"), std::string::npos) << output;
}

TEST_F(ActiveEngineLiveTest, InjectedJsonAndMapArriveWithTheirValuesAtAMonitoringEngine) {
    CollectingListener listener;
    Orvanta monitor;
    monitor.Init(Configuration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "PerfParticipants::Monitor", 34));
    monitor.BindListener(&listener, ON_USER_DATA_JSON);
    monitor.Run();
    Orvanta injector;
    injector.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PerfParticipants::Monitor", 34));
    injector.Run();

    const auto seen = [&listener](uint32_t seq) {
        for (const Delivery& delivery : listener.Deliveries()) {
            if (delivery.json["SampleData"]["seq"] == seq) {
                return true;
            }
        }
        return false;
    };
    // Until the endpoints match, samples may go unread: send pairs until one of each form arrives (bounded).
    uint32_t seq = 1000;
    bool jsonSeen = false;
    bool mapSeen = false;
    for (int attempt = 0; attempt < 100 && !(jsonSeen && mapSeen); ++attempt) {
        injector.InjectMessage("Publisher::KeyedSeqWriter",
                               R"({"SampleData":{"seq":)" + std::to_string(++seq) +
                                   R"(,"keyval":0,"baggage":[1,2,255]}})",
                               true, true);
        injector.InjectMessage("Publisher::KeyedSeqWriter",
                               std::map<std::string, std::string>{{"SampleData.seq", std::to_string(++seq)},
                                                                  {"SampleData.keyval", "0"},
                                                                  {"SampleData.baggage[0]", "7"},
                                                                  {"SampleData.baggage[1]", "8"}},
                               true, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        jsonSeen = jsonSeen || seen(seq - 1);
        mapSeen = mapSeen || seen(seq);
    }
    injector.Shutdown();
    monitor.Shutdown();
    ASSERT_TRUE(jsonSeen && mapSeen);

    for (const Delivery& delivery : listener.Deliveries()) {
        const nlohmann::json& data = delivery.json["SampleData"];
        EXPECT_EQ(data["keyval"], 0);
        const uint32_t value = data["seq"];
        if (value % 2 == 1) {
            EXPECT_EQ(data["baggage"], nlohmann::json::parse("[1,2,255]")) << data.dump();
        } else {
            EXPECT_EQ(data["baggage"], nlohmann::json::parse("[7,8]")) << data.dump();
        }
    }
}

TEST_F(ActiveEngineLiveTest, MonitoringNeedsTheSubscriberNamedSubscriberAndInjectionDoesNot) {
    for (const EngineOperationMode mode :
         {EngineOperationMode::ACTIVE_STATIC_MONITORING, EngineOperationMode::ACTIVE_DYNAMIC_MONITORING}) {
        Orvanta engine;
        EXPECT_EQ(ErrorOf([&] { engine.Init(Configuration(mode, "PerfParticipants::Injector", 35)); }),
                  "ActiveEngine::Init Fatal Error: No Subscribers is defined under loaded DDS participant "
                  "configuration file: the monitoring modes read through a subscriber named \"Subscriber\", and "
                  "participant PerfParticipants::Injector defines \"Readers\"");
    }
    Orvanta injector;
    injector.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PerfParticipants::Injector", 35));
    injector.Run();
    EXPECT_EQ(ErrorOf([&] { injector.InjectMessage("KeyedSeqWriter", "{}", true, true); }),
              "Orvanta::InjectMessage error : No DataWriter with Name = KeyedSeqWriter was not found. Make sure that "
              "the XML participant definition file " +
                  ParticipantFile() +
                  " is properly define. InjectMessage takes a writer's full name (publisher::writer): one of "
                  "Publisher::KeyedSeqWriter");
    EXPECT_EQ(ErrorOf([&] {
                  injector.InjectMessage("Publisher::KeyedSeqWriter", R"({"SampleData":{"seq":1,"extra":2}})", true,
                                         true);
              }).rfind("Orvanta::InjectMessage error : Error dissecting user input to DDS message on "
                       "Publisher::KeyedSeqWriter. Error - User provided input includes unused fields: ",
                       0),
              0u);
    injector.InjectMessage("Publisher::KeyedSeqWriter", R"({"SampleData":{"seq":1,"extra":2}})", true, false);
    // The sample's members without their "SampleData" wrapper: the error says where they go.
    EXPECT_NE(ErrorOf([&] {
                  injector.InjectMessage("Publisher::KeyedSeqWriter", R"({"seq":1})", true, true);
              }).find("/seq ; (the input has no \"SampleData\" member"),
              std::string::npos);
}

// Shutdown while samples flow on several workers: every run ends before the processors go, no thread remains.
// Each round has its own peer and domain. With multicast off on lo, Cyclone DDS finds peers by probing the ports of
// the first few participant indexes, so this test, like every live test, relies on ctest running it in a process of
// its own; a participant created again in a domain where this process closed one was seen to stay unmatched.
TEST_F(ActiveEngineLiveTest, ShutdownWhileSamplesFlowEndsEveryWorker) {
    for (int round = 0; round < 3; ++round) {
        const std::string domain = std::to_string(36 + round);
        PeerProcess ddsperf({"ddsperf", "-i", domain, "-D", "4", "pub", "2000Hz", "size", "100"}, 12);
        CollectingListener listener;
        Orvanta engine;
        EngineConfiguration configuration =
            Configuration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "PerfParticipants::Monitor", 36 + round);
        configuration.threadPoolSize = 4;
        engine.Init(configuration);
        engine.BindListener(&listener, ON_USER_DATA_JSON);
        engine.Run();
        ASSERT_TRUE(listener.WaitFor([](const std::vector<Delivery>& deliveries) { return deliveries.size() >= 20; }))
            << "round " << round << "\n" << ddsperf.Output();
        engine.Shutdown();
        EXPECT_FALSE(HasEngineWorker(ThreadNames()));
        ddsperf.Stop();
    }
}

} // namespace
