// The active modes against a Cyclone DDS C peer (tests/data/cdr/peer) on the loopback interface, with appendable and
// mutable types, which Cyclone writes and reads in XCDR2 only: monitored from the participant definition and by
// publication discovery, every value equal to what the peer wrote; injected by our writers and read back by the peer;
// and the dispose of an instance never seen, whose key the engine cannot know. Also between two of our engines.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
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

constexpr auto PATIENCE = std::chrono::seconds(20); // bound of every wait; the peer ends sooner

std::string DataFile(const char* name) { return (fs::path(ZENDRIX_TEST_DATA_DIR) / "active" / name).string(); }

EngineConfiguration Configuration(EngineOperationMode mode, const std::string& participant, int64_t domainId) {
    EngineConfiguration configuration;
    configuration.engineOperationMode = mode;
    configuration.threadPoolSize = 2;
    configuration.ddsConfigurationFilesPath = {DataFile("peer_types.xml"), DataFile("peer_participant.xml")};
    configuration.domainParticipantName = participant;
    configuration.domainId = domainId;
    configuration.enableJsonOutput = true;
    return configuration;
}

class JsonListener : public EngineListener {
public:
    void OnUserDataJson(const std::string& json) override { Add(nlohmann::json::parse(json)); }
    void OnDiscoveryDataJson(const std::string& json) override {
        const std::lock_guard lock(m_mutex);
        m_discoveries.push_back(nlohmann::json::parse(json));
    }

    bool WaitFor(const std::function<bool(const std::vector<nlohmann::json>&)>& predicate) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PATIENCE, [&] { return predicate(m_samples); });
    }
    std::vector<nlohmann::json> Samples() {
        const std::lock_guard lock(m_mutex);
        return m_samples;
    }
    std::vector<nlohmann::json> Discoveries() {
        const std::lock_guard lock(m_mutex);
        return m_discoveries;
    }

private:
    void Add(nlohmann::json sample) {
        const std::lock_guard lock(m_mutex);
        m_samples.push_back(std::move(sample));
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<nlohmann::json> m_samples;
    std::vector<nlohmann::json> m_discoveries;
};

std::string TopicOf(const nlohmann::json& sample) {
    return sample["SampleMetaData"]["CommonMetaData"].value("topic_name", "");
}

// valid_data is 1 or 0 in the default (numeric) boolean format.
bool HasValidData(const nlohmann::json& sample) {
    return sample["SampleMetaData"]["DDSSampleInfo"]["valid_data"] == 1;
}

// What the peer writes (peer.c, "pub"), by topic and id, as the engine renders SampleData.
const std::map<std::string, std::map<int, std::string>>& Written() {
    static const std::string commonAppendable = R"("inner":{"a":12,"b":"inner"},"sentinel1":161,)";
    static const std::string tailAppendable = R"("sentinel3":163,"values":[1.5,-2.25,1e+300],"big":-9000000000,)";
    static const std::map<std::string, std::map<int, std::string>> written{
        {"AppendableTopic",
         {{1, R"({"id":1,"name":"appendable one",)" + commonAppendable +
                  R"("inners":[{"a":-7,"b":"first"},{"a":300,"b":""}],"sentinel2":162,)"
                  R"("choice":{"discriminator":-5,"negative":-123456},)" +
                  tailAppendable + R"("color":2,"sentinel4":164})"},
          {2, R"({"id":2,"name":"",)" + commonAppendable + R"("inners":[],"sentinel2":162,)"
                  R"("choice":{"discriminator":2,"text":"two"},)" + tailAppendable + R"("color":1,"sentinel4":164})"},
          {3, R"({"id":3,"name":"",)" + commonAppendable + R"("inners":[],"sentinel2":162,)"
                  R"("choice":{"discriminator":7,"otherwise":0.125},)" + tailAppendable +
                  R"("color":1,"sentinel4":164})"},
          {4, R"({"id":4,"name":"",)" + commonAppendable + R"("inners":[],"sentinel2":162,)"
                  R"("choice":{"discriminator":3,"point":{"x":10,"y":-20}},)" + tailAppendable +
                  R"("color":1,"sentinel4":164})"}}},
        {"MutableTopic",
         {{10, R"({"id":10,"maybe_long":42,"maybe_text":"present","choice":{"discriminator":1,"text":"one"},)"
               R"("maybe_inner":{"a":5,"b":"optional inner"},"numbers":[1,-2,2147483647],)"
               R"("big":18446744073709551615,"sentinel":177})"},
          {11, R"({"id":11,"choice":{"discriminator":-5,"negative":5},"numbers":[],"big":1,"sentinel":177})"}}},
        {"FinalTopic",
         {{20, R"({"id":20,"maybe_long":-1,"text":"final","maybe_double":3.25,)"
               R"("points":[{"x":1,"y":2},{"x":3,"y":4}],"sentinel":193})"},
          {21, R"({"id":21,"text":"","points":[{"x":1,"y":2},{"x":3,"y":4}],"sentinel":193})"}}},
        {"PlainTopic",
         {{30, R"({"id":30,"name":"plain","choice":{"discriminator":3,"point":{"x":100,"y":200}},"sentinel1":209,)"
               R"("color":1,"points":[{"x":7,"y":8},{"x":-9,"y":10}],"sentinel2":210,"letters":["x","y","z"],)"
               R"("flag":true,"small":65535,"ratio":-0.5,"big":1234567890123,"sentinel3":211})"},
          {31, R"({"id":31,"name":"a key name longer than sixteen bytes","choice":{"discriminator":-5,)"
               R"("negative":-1},"sentinel1":209,"color":1,"points":[],"sentinel2":210,"letters":["x","y","z"],)"
               R"("flag":false,"small":65535,"ratio":-0.5,"big":1234567890123,"sentinel3":211})"}}},
    };
    return written;
}

// The topics whose samples a monitoring engine hands over: all of the peer's.
const std::set<std::string> MONITORED{"AppendableTopic", "MutableTopic", "FinalTopic", "PlainTopic"};

std::string Problems(const CapturedLog& log) {
    std::string text;
    for (const CapturedLog::Record& record : log.Records()) {
        if (record.severity == "warning" || record.severity == "error") {
            text += record.severity + ": " + record.message + "\n";
        }
    }
    return text;
}

std::string Dump(const std::vector<nlohmann::json>& samples) {
    std::string text;
    for (const nlohmann::json& sample : samples) {
        text += TopicOf(sample) + " " + sample.value("SampleData", nlohmann::json()).dump() + "\n";
    }
    return text;
}

size_t WrittenCount() {
    size_t count = 0;
    for (const std::string& topic : MONITORED) {
        count += Written().at(topic).size();
    }
    return count;
}

size_t ValidCount(const std::vector<nlohmann::json>& samples) {
    size_t count = 0;
    for (const nlohmann::json& sample : samples) {
        count += HasValidData(sample) ? 1 : 0;
    }
    return count;
}

// Every valid sample equals what the peer wrote under its id, each written sample of a monitored topic arrived once,
// and the disposes of instances seen before carry their key.
void ExpectWhatThePeerWrote(const std::vector<nlohmann::json>& samples) {
    std::map<std::string, std::map<int, int>> seen;
    for (const nlohmann::json& sample : samples) {
        const std::string topic = TopicOf(sample);
        const nlohmann::json& data = sample["SampleData"];
        const int id = data.value("id", -1);
        ASSERT_TRUE(Written().contains(topic)) << sample.dump();
        ASSERT_TRUE(Written().at(topic).contains(id)) << sample.dump();
        if (HasValidData(sample)) {
            EXPECT_EQ(data, nlohmann::json::parse(Written().at(topic).at(id))) << topic << " " << id;
            ++seen[topic][id];
        } else {
            EXPECT_NE(sample["SampleMetaData"]["DDSSampleInfo"]["instance_state"], 1) << sample.dump();
        }
    }
    for (const std::string& topic : MONITORED) {
        for (const auto& [id, json] : Written().at(topic)) {
            EXPECT_EQ(seen[topic][id], 1) << topic << " " << id;
        }
    }
}

// Threads of this process that are workers of the topics' wait-set.
size_t WorkerThreads() {
    size_t count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name.rfind("TopicDissector", 0) == 0 ? 1 : 0;
    }
    return count;
}

class CycloneInteropLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::OnlyLoopbackIsUp()) {
            GTEST_SKIP() << testing_support::LOOPBACK_ONLY_SKIP_MESSAGE;
        }
    }
    EngineTestEnvironment m_environment;
};

TEST_F(CycloneInteropLiveTest, StaticMonitoringReadsAppendableAndMutableXcdr2Topics) {
    CapturedLog log;
    JsonListener listener;
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "PeerParticipants::Monitor", 41));
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();

    PeerProcess peer({ZENDRIX_CYCLONE_PEER, "pub", "41", "xcdr2"}, 30);
    const int status = peer.Wait(); // 0 once each of its four writers matched a reader of ours and wrote
    const bool received = listener.WaitFor(
        [](const std::vector<nlohmann::json>& samples) { return ValidCount(samples) >= WrittenCount(); });
    engine.Shutdown();
    ASSERT_EQ(status, 0) << peer.Output();
    ASSERT_TRUE(received) << peer.Output() << Dump(listener.Samples()) << Problems(log);
    ExpectWhatThePeerWrote(listener.Samples());
}

// Also: a writer of a type the engine does not know (ddsperf's KeyedSeq) is skipped with a warning, the readers
// take their QoS from the default profile of the user's files, and the workers are threadPoolSize threads.
TEST_F(CycloneInteropLiveTest, DynamicMonitoringReadsAppendableAndMutableXcdr2Topics) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    CapturedLog log;
    JsonListener listener;
    Orvanta engine;
    EngineConfiguration configuration =
        Configuration(EngineOperationMode::ACTIVE_DYNAMIC_MONITORING, "PeerParticipants::DiscoveryMonitor", 42);
    configuration.threadPoolSize = 3;
    engine.Init(configuration);
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    engine.Run();

    PeerProcess ddsperf({"ddsperf", "-i", "42", "-D", "8", "pub", "5Hz"}, 12);
    PeerProcess peer({ZENDRIX_CYCLONE_PEER, "pub", "42", "xcdr2"}, 30);
    const int status = peer.Wait();
    const bool received = listener.WaitFor(
        [](const std::vector<nlohmann::json>& samples) { return ValidCount(samples) >= WrittenCount(); });
    const size_t workers = WorkerThreads();
    ddsperf.Stop();
    engine.Shutdown();
    EXPECT_EQ(workers, 3u);
    EXPECT_GE(log.Count("warning", "Skipping dynamic subscription for type"), 1u);
    for (const char* topic : {"AppendableTopic", "MutableTopic", "FinalTopic", "PlainTopic"}) {
        EXPECT_EQ(log.Count("info", std::string("Not specific QOS was found for Topic = ") + topic +
                                        " under QOS configuration file. Setting default QOS for DataReader"),
                  0u);
        EXPECT_EQ(log.Count("info", std::string("Starting to monitor Topic ") + topic), 1u);
    }
    ASSERT_EQ(status, 0) << peer.Output();
    ASSERT_TRUE(received) << peer.Output() << Dump(listener.Samples()) << Problems(log);
    ExpectWhatThePeerWrote(listener.Samples());

    std::map<std::string, std::string> discovered;
    for (const nlohmann::json& discovery : listener.Discoveries()) {
        discovered[discovery["SampleData"]["topic_name"]] = discovery["SampleData"]["type_name"];
    }
    const std::map<std::string, std::string> expected{{"AppendableTopic", "peer::AppendableSample"},
                                                      {"MutableTopic", "peer::MutableSample"},
                                                      {"FinalTopic", "peer::FinalSample"},
                                                      {"PlainTopic", "peer::PlainSample"}};
    EXPECT_EQ(discovered, expected);
}

TEST_F(CycloneInteropLiveTest, InjectedAppendableAndMutableSamplesReachCyclonesXcdr2Readers) {
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PeerParticipants::Injector", 43));
    engine.Run();
    // The peer's readers accept XCDR2 only, as Cyclone DDS does for these types.
    PeerProcess peer({ZENDRIX_CYCLONE_PEER, "sub", "43", "xcdr2", "6"}, 20);
    const std::string appendable =
        R"({"SampleData":{"id":7,"name":"from the engine","inner":{"a":-3,"b":"in"},"sentinel1":161,)"
        R"("inners":[{"a":1,"b":"x"}],"sentinel2":162,"choice":{"discriminator":3,"point":{"x":5,"y":6}},)"
        R"("sentinel3":163,"values":[0.5,-1,2],"big":-42,"color":2,"sentinel4":164}})";
    const std::string mutableSample =
        R"({"SampleData":{"id":8,"maybe_text":"only text","choice":{"discriminator":1,"text":"t"},)"
        R"("numbers":[3,4],"big":18446744073709551615,"sentinel":177}})";
    // A field no member takes is dropped when unused fields are not validated.
    const std::string withUnusedField = R"({"SampleData":{"id":9,"name":"extra","unused":1}})";
    // Until the endpoints match, samples may go unread: write every 200 ms during the peer's 6 s (bounded).
    for (int round = 0; round < 25; ++round) {
        engine.InjectMessage("Publisher::AppendableWriter", appendable, true, true);
        engine.InjectMessage("Publisher::MutableWriter", mutableSample, true, true);
        engine.InjectMessage("Publisher::AppendableWriter", withUnusedField, false, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const int status = peer.Wait();
    engine.Shutdown();
    const std::string output = peer.Output();
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find(R"(AppendableSample id=7 name="from the engine" inner={-3,"in"} sentinel1=161 )"
                          R"(inners=[{1,"x"}] sentinel2=162 choice._d=3 choice.point={5,6} sentinel3=163 )"
                          R"(values=[0.5,-1,2] big=-42 color=2 sentinel4=164)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(R"(MutableSample id=8 maybe_text="only text" choice._d=1 choice.text="t" numbers=[3,4] )"
                          R"(big=18446744073709551615 sentinel=177)"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find(R"(AppendableSample id=9 name="extra" inner={0,""} sentinel1=0 inners=[] sentinel2=0 )"),
              std::string::npos)
        << output;
}

// A dispose of an instance that no sample with data introduced, whose key (over 16 bytes) the instance handle cannot
// hold: the sample arrives without key members, and one warning tells why.
TEST_F(CycloneInteropLiveTest, DisposeOfAnUnseenInstanceWithALargeKeyHasNoMadeUpKey) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    JsonListener listener;
    Orvanta engine;
    engine.Init(Configuration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "PeerParticipants::Monitor", 44));
    engine.BindListener(&listener, ON_USER_DATA_JSON);
    engine.Run();

    PeerProcess peer({ZENDRIX_CYCLONE_PEER, "dispose", "44", "xcdr1"}, 20);
    const int status = peer.Wait();
    const bool received = listener.WaitFor([](const std::vector<nlohmann::json>& samples) {
        return !samples.empty();
    });
    engine.Shutdown();
    ASSERT_EQ(status, 0) << peer.Output();
    ASSERT_TRUE(received) << peer.Output();
    const std::vector<nlohmann::json> samples = listener.Samples();
    ASSERT_EQ(samples.size(), 1u);
    const nlohmann::json& sample = samples[0];
    EXPECT_EQ(TopicOf(sample), "PlainTopic");
    EXPECT_FALSE(HasValidData(sample));
    EXPECT_FALSE(sample.contains("SampleData")) << sample.dump();
    size_t warnings = 0;
    for (const CapturedLog::Record& record : log.Records()) {
        const bool aboutPlainTopic = record.message.find("on Topic PlainTopic is unknown") != std::string::npos;
        warnings += record.severity == "warning" && aboutPlainTopic ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1u);
}

// A writer that leaves and a second writer of the same topics (the peer run twice): the topics are read once, each
// reported once, and the second writers' samples arrive through the same readers.
TEST_F(CycloneInteropLiveTest, DynamicMonitoringKeepsReadingAfterAWriterLeavesAndAnotherComes) {
    SKIP_UNLESS_LOGGED(Zendrix::info);
    CapturedLog log;
    JsonListener listener;
    Orvanta engine;
    engine.Init(
        Configuration(EngineOperationMode::ACTIVE_DYNAMIC_MONITORING, "PeerParticipants::DiscoveryMonitor", 48));
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    engine.Run();
    std::vector<int> statuses;
    for (int run = 0; run < 2; ++run) {
        PeerProcess peer({ZENDRIX_CYCLONE_PEER, "pub", "48", "xcdr2"}, 30);
        statuses.push_back(peer.Wait());
    }
    const bool received = listener.WaitFor(
        [](const std::vector<nlohmann::json>& samples) { return ValidCount(samples) >= 2 * WrittenCount(); });
    engine.Shutdown();
    EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
    ASSERT_TRUE(received) << Dump(listener.Samples());
    EXPECT_EQ(listener.Discoveries().size(), MONITORED.size());
    for (const std::string& topic : MONITORED) {
        EXPECT_EQ(log.Count("info", "Already have a DataReader to discovered Topic = " + topic), 1u) << topic;
        EXPECT_EQ(log.Count("info", "Starting to monitor Topic " + topic), 1u) << topic;
    }
}

// Two of our engines in one process: the monitor reads what the injector writes in XCDR2, its values intact.
TEST_F(CycloneInteropLiveTest, InjectedAppendableSamplesReachAMonitoringEngineOfTheSameProcess) {
    JsonListener listener;
    Orvanta monitor;
    monitor.Init(Configuration(EngineOperationMode::ACTIVE_STATIC_MONITORING, "PeerParticipants::Monitor", 47));
    monitor.BindListener(&listener, ON_USER_DATA_JSON);
    monitor.Run();
    Orvanta injector;
    injector.Init(Configuration(EngineOperationMode::MESSAGE_INJECTION, "PeerParticipants::Injector", 47));
    injector.Run();
    const std::string mutableSample =
        R"({"SampleData":{"id":8,"maybe_text":"only text","choice":{"discriminator":1,"text":"t"},)"
        R"("numbers":[3,4],"big":18446744073709551615,"sentinel":177}})";
    bool received = false;
    for (int attempt = 0; attempt < 50 && !received; ++attempt) { // until the endpoints match (bounded)
        injector.InjectMessage("Publisher::AppendableWriter", R"({"SampleData":{"id":7,"name":"same process"}})",
                               true, true);
        injector.InjectMessage("Publisher::MutableWriter", mutableSample, true, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::vector<nlohmann::json> samples = listener.Samples();
        std::set<std::string> topics;
        for (const nlohmann::json& sample : samples) {
            topics.insert(TopicOf(sample));
        }
        received = topics.size() == 2;
    }
    injector.Shutdown();
    monitor.Shutdown();
    ASSERT_TRUE(received) << Dump(listener.Samples());
    for (const nlohmann::json& sample : listener.Samples()) {
        const nlohmann::json& data = sample["SampleData"];
        if (TopicOf(sample) == "AppendableTopic") {
            EXPECT_EQ(data["name"], "same process");
            EXPECT_EQ(data["id"], 7);
        } else {
            EXPECT_EQ(data, nlohmann::json::parse(mutableSample)["SampleData"]);
        }
    }
}

} // namespace
