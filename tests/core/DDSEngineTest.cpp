// The sample sink: which listener handlers a sample reaches, in which order, and what is queued for polling, by the
// registered events; binding refusals; the JSON text handed to listeners; handlers that throw.
#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "DissectedSampleInterface.h"
#include "core/DDSEngine.h"
#include "core/DissectedSampleHandles.h"
#include "config/EngineDDSConfig.h"
#include "core/EngineDB.h"
#include "support/CapturedLog.h"
#include "support/dissection/SampleFixture.h"

using namespace platform;
using test_dissection::MakeConfig;
using test_dissection::TestProcessor;

namespace {

// Records every handler call; a notification takes the front sample of the queue, as a polling host does.
class RecordingListener : public Zendrix::EngineListener {
public:
    explicit RecordingListener(EngineDB* db = nullptr) : m_db(db) {}

    void OnUserDataJson(const std::string& json) override {
        calls.push_back("UserJson");
        jsons.push_back(json);
        if (throwOnJson && calls.size() == throwOnJson) throw std::runtime_error("handler failed");
    }
    void OnUserDataMap(const std::map<std::string, std::string>& values) override {
        calls.push_back("UserMap");
        maps.push_back(&values);
    }
    void OnUserDataAvailableNotification() override {
        calls.push_back("UserAvailable");
        if (m_db) taken.push_back(m_db->TakeNextSample());
    }
    void OnDiscoveryDataJson(const std::string& json) override {
        calls.push_back("DiscoveryJson");
        jsons.push_back(json);
    }
    void OnDiscoveryDataMap(const std::map<std::string, std::string>& values) override {
        calls.push_back("DiscoveryMap");
        maps.push_back(&values);
    }
    void OnDiscoveryDataAvailableNotification() override { calls.push_back("DiscoveryAvailable"); }

    std::vector<std::string> calls;
    std::vector<std::string> jsons;
    std::vector<const std::map<std::string, std::string>*> maps;
    std::vector<std::shared_ptr<DissectedSample>> taken;
    size_t throwOnJson = 0; // the call number (1-based, over all calls) whose JSON handler throws

private:
    EngineDB* m_db;
};

TypePtr Type() {
    return MakeStruct("Demo::Pair", nullptr,
                      {{"b", MakePrimitive(TypeKind::INT32)}, {"a", MakePrimitive(TypeKind::INT32)},
                       {"s", MakeString()}});
}

struct Engine {
    explicit Engine(std::shared_ptr<EngineConfig> config = MakeConfig()) : engine(config) {
        engine.m_sampleSink = engine.MakeSampleSink();
        engine.m_engineDB = std::make_shared<EngineDB>(config, engine.m_sampleSink);
        processor = std::make_unique<TestProcessor>(Type(), config, engine.m_sampleSink, engine.m_engineDB);
    }

    std::shared_ptr<DissectedSample> Sample(DissectedSampleDataType kind, const std::string& text = "x") {
        DynamicData data(Type());
        data.Set("b", int32_t{2});
        data.Set("a", int32_t{1});
        data.Set("s", text);
        return test_dissection::Wrap(processor->Dissect(data), processor.get(), kind);
    }

    size_t Queued() {
        std::lock_guard lock(engine.m_engineDB->m_queueMutex);
        return engine.m_engineDB->m_sampleQueue.size();
    }

    DDSEngine engine;
    std::unique_ptr<TestProcessor> processor;
};

struct MaskCase {
    uint32_t mask;
    bool withListener;
    DissectedSampleDataType kind;
    std::vector<std::string> calls;
    size_t queued;
};

class DeliveryTest : public testing::TestWithParam<MaskCase> {};

TEST_P(DeliveryTest, HandlersAndQueueFollowTheRegisteredEvents) {
    const MaskCase& c = GetParam();
    Engine e;
    RecordingListener listener;
    e.engine.BindListener(c.withListener ? &listener : nullptr, c.mask);
    const auto sample = e.Sample(c.kind);
    e.engine.HandleDissectedSample(sample, e.processor.get());

    EXPECT_EQ(listener.calls, c.calls);
    EXPECT_EQ(e.Queued(), c.queued);
    const OrderedJson& document = sample->m_sample->m_outputter.m_sampleJson;
    for (const std::string& json : listener.jsons) EXPECT_EQ(json, document.dump());
    for (const auto* map : listener.maps) EXPECT_EQ(map, &sample->m_sample->m_outputter.m_outputMap); // no copy
}

INSTANTIATE_TEST_SUITE_P(
    Masks, DeliveryTest,
    testing::Values(MaskCase{19, true, USER_DATA, {"UserJson", "UserMap", "UserAvailable"}, 1},
                    MaskCase{19, true, DISCOVERY_DATA, {}, 0},
                    MaskCase{1 | 2, true, USER_DATA, {"UserJson", "UserAvailable"}, 1},
                    MaskCase{1 | 4 | 16 | 32, true, DISCOVERY_DATA, {"DiscoveryJson", "DiscoveryMap"}, 0},
                    MaskCase{1 | 4 | 16 | 32, true, USER_DATA, {"UserJson", "UserMap"}, 0},
                    MaskCase{8, true, DISCOVERY_DATA, {"DiscoveryAvailable"}, 1},
                    MaskCase{8, true, USER_DATA, {}, 0},
                    MaskCase{63, true, DISCOVERY_DATA, {"DiscoveryJson", "DiscoveryMap", "DiscoveryAvailable"}, 1},
                    MaskCase{2, false, USER_DATA, {}, 1},
                    MaskCase{2, false, DISCOVERY_DATA, {}, 0},
                    MaskCase{17, false, USER_DATA, {}, 0},
                    MaskCase{0, true, USER_DATA, {}, 0}));

TEST(DDSEngineTest, NotificationHandlerPollsTheSampleJustQueued) {
    Engine e;
    RecordingListener listener(e.engine.m_engineDB.get());
    e.engine.BindListener(&listener, 1 | 2);
    const auto sample = e.Sample(USER_DATA);
    e.engine.HandleDissectedSample(sample, e.processor.get());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"UserJson", "UserAvailable"}));
    ASSERT_EQ(listener.taken.size(), 1u);
    // The queue keeps the sample's rendered text, which the handle answers with.
    ASSERT_NE(listener.taken[0], nullptr);
    EXPECT_EQ(listener.taken[0]->JsonText(), sample->JsonText());
    EXPECT_EQ(listener.taken[0]->Map(), sample->Map());
    EXPECT_EQ(listener.taken[0]->m_typeName, sample->m_typeName);
    EXPECT_EQ(listener.taken[0]->Type(), sample->Type());
    EXPECT_EQ(e.Queued(), 0u);
}

TEST(DDSEngineTest, PollingQueueHandsOutSamplesInOrderAsHandles) {
    Engine e;
    e.engine.BindListener(nullptr, Zendrix::ON_USER_DATA_AVAILABLE_NOTIFICATION);
    const auto first = e.Sample(USER_DATA, "first");
    const auto second = e.Sample(USER_DATA, "second");
    e.engine.HandleDissectedSample(first, e.processor.get());
    e.engine.HandleDissectedSample(second, e.processor.get());
    const auto one = DissectedSampleHandles::Make(e.engine.m_engineDB->TakeNextSample());
    const auto two = DissectedSampleHandles::Make(e.engine.m_engineDB->TakeNextSample());
    const auto none = DissectedSampleHandles::Make(e.engine.m_engineDB->TakeNextSample());
    EXPECT_EQ(one->ToMap().at("SampleData.s"), "first");
    EXPECT_EQ(two->ToMap().at("SampleData.s"), "second");
    EXPECT_TRUE(none->IsNull());
}

struct Refusal {
    bool json, map;
    uint32_t events;
    std::string message;
};

class BindRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(BindRefusalTest, RefusedEventsLeaveNothingBound) {
    const Refusal& r = GetParam();
    auto config = MakeConfig();
    config->m_enableJsonOutput = r.json;
    config->m_enableMapOutput = r.map;
    Engine e(config);
    RecordingListener before, listener;
    e.engine.BindListener(&before, Zendrix::ON_USER_DATA_AVAILABLE_NOTIFICATION);
    try {
        e.engine.BindListener(&listener, r.events);
        FAIL() << "binding was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), r.message);
    }
    EXPECT_EQ(e.engine.m_engineDB->m_listener, nullptr);
    EXPECT_TRUE(e.engine.m_engineDB->m_registeredEvents.none());
    EXPECT_FALSE(e.engine.m_engineDB->PublishedRegistration(Zendrix::ON_USER_DATA_AVAILABLE_NOTIFICATION, false))
        << "the sample sink must not go on seeing the previous binding";
}

const char* const MAP_REFUSED = "Cannot register to MAP based events without enabling the engine MAP output";
const char* const JSON_REFUSED = "Cannot register to JSON based events without enabling the engine JSON output";

INSTANTIATE_TEST_SUITE_P(Outputs, BindRefusalTest,
                         testing::Values(Refusal{true, false, 16, MAP_REFUSED}, Refusal{true, false, 32, MAP_REFUSED},
                                         Refusal{false, true, 4, JSON_REFUSED},
                                         Refusal{false, false, 1 | 16, JSON_REFUSED}));

TEST(DDSEngineTest, UnbindStopsDelivery) {
    Engine e;
    RecordingListener listener;
    e.engine.BindListener(&listener, 1 | 2);
    e.engine.UnbindListener();
    e.engine.HandleDissectedSample(e.Sample(USER_DATA), e.processor.get());
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(e.Queued(), 0u);
}

TEST(DDSEngineTest, StandardizedOrderingSortsTheListenerTextButNotTheHandle) {
    auto config = MakeConfig();
    config->m_jsonFieldsOrderingFormat = Zendrix::JsonFieldsOrderingFormat::STANDARDIZED_UNORDERED;
    Engine e(config);
    RecordingListener listener;
    e.engine.BindListener(&listener, Zendrix::ON_USER_DATA_JSON);
    const auto sample = e.Sample(USER_DATA);
    e.engine.HandleDissectedSample(sample, e.processor.get());
    ASSERT_EQ(listener.jsons.size(), 1u);
    EXPECT_TRUE(listener.jsons[0].starts_with(R"({"SampleData":{"a":1,"b":2,"s":"x"},"SampleMetaData":{)"))
        << listener.jsons[0];
    EXPECT_NE(listener.jsons[0].find(R"("CommonMetaData":{"domain_id":0,"topic_name":"T"},"DDSSampleInfo":{)"),
              std::string::npos);
    EXPECT_TRUE(DissectedSampleHandles::Make(sample)->ToJson().starts_with(R"({"SampleData":{"b":2,"a":1,"s":"x"})"));
}

TEST(DDSEngineTest, InvalidUtf8ReachesListenersReplacedWhileToJsonRefusesIt) {
    Engine e;
    RecordingListener listener;
    e.engine.BindListener(&listener, Zendrix::ON_USER_DATA_JSON);
    const auto sample = e.Sample(USER_DATA, "a\xff" "b");
    e.engine.HandleDissectedSample(sample, e.processor.get());
    ASSERT_EQ(listener.jsons.size(), 1u);
    EXPECT_NE(listener.jsons[0].find("\"s\":\"a\xEF\xBF\xBD" "b\""), std::string::npos);
    const auto handle = DissectedSampleHandles::Make(sample);
    EXPECT_THROW(handle->ToJson(), nlohmann::json::type_error);
    EXPECT_EQ(handle->ToMap().at("SampleData.s"), "a\xff" "b");
}

TEST(DDSEngineTest, NonAsciiTextIsWrittenAsItIs) {
    Engine e;
    RecordingListener listener;
    e.engine.BindListener(&listener, Zendrix::ON_USER_DATA_JSON);
    const auto sample = e.Sample(USER_DATA, "h\u00e9");
    e.engine.HandleDissectedSample(sample, e.processor.get());
    EXPECT_NE(listener.jsons.at(0).find("\"s\":\"h\u00e9\""), std::string::npos);
    EXPECT_NE(DissectedSampleHandles::Make(sample)->ToJson().find("\"s\":\"h\u00e9\""), std::string::npos);
}

TEST(DDSEngineTest, HandlerThatThrowsCostsOnlyItsOwnCall) {
    SKIP_UNLESS_LOGGED(Zendrix::error);
    CapturedLog log;
    Engine e;
    RecordingListener listener;
    listener.throwOnJson = 3; // the second sample's JSON call: calls are Json, Available, Json, ...
    e.engine.BindListener(&listener, 1 | 2);
    e.processor->DeliverAll({e.Sample(USER_DATA, "one"), e.Sample(USER_DATA, "two"), e.Sample(USER_DATA, "three")});

    EXPECT_EQ(listener.calls, (std::vector<std::string>{"UserJson", "UserAvailable", "UserJson", "UserAvailable",
                                                        "UserJson", "UserAvailable"}));
    EXPECT_EQ(e.Queued(), 3u); // the failed sample was still queued and notified
    EXPECT_EQ(log.Count("error", "The listener's OnUserDataJson failed: handler failed"), 1u);
    EXPECT_EQ(
        log.Count("error", "DeliverSample error handing a sample of type Demo::Pair to the sink : handler failed"), 0u);
    // The listener lock was released: binding again works.
    EXPECT_NO_THROW(e.engine.BindListener(&listener, 1));
}

// Whether a sample's map is read is known only at its delivery: a map listener bound between the sample's
// dissection and its delivery receives the whole map.
TEST(DDSEngineTest, MapListenerBoundAfterTheDissectionGetsTheWholeMap) {
    Engine e;
    RecordingListener jsonOnly;
    e.engine.BindListener(&jsonOnly, Zendrix::ON_USER_DATA_JSON);
    const auto sample = e.Sample(USER_DATA, "text");
    RecordingListener maps;
    e.engine.BindListener(&maps, Zendrix::ON_USER_DATA_MAP);
    e.engine.HandleDissectedSample(sample, e.processor.get());
    ASSERT_EQ(maps.maps.size(), 1u);
    EXPECT_EQ(maps.maps[0]->at("SampleData.b"), "2");
    EXPECT_EQ(maps.maps[0]->at("SampleData.a"), "1");
    EXPECT_EQ(maps.maps[0]->at("SampleData.s"), "text");
}

} // namespace

namespace {

std::shared_ptr<EngineConfig> IntrospectionConfig(const std::string& path) {
    auto config = MakeConfig();
    config->m_engineOperationMode = Zendrix::EngineOperationMode::TYPE_INTROSPECTION;
    config->m_ddsConfigurationFilesPath = {path};
    return config;
}

TEST(DDSEngineInitTest, LoadsTheTypeFilesAndLaysOutTheMetadataBlockAlsoWhenRetried) {
    const auto config = IntrospectionConfig(std::string(ZENDRIX_TEST_DATA_DIR) + "/xml/ddsperf");
    DDSEngine engine(config);
    engine.Init();
    ASSERT_TRUE(config->m_engineDDSConfig);
    EXPECT_TRUE(config->m_engineDDSConfig->ExtractDynamicType("KeyedSeq"));
    EXPECT_EQ(config->m_metadataBlockSize, 752u);
    engine.Init();
    EXPECT_EQ(config->m_metadataBlockSize, 752u);
    EXPECT_EQ(config->m_sampleInfoTypeProcessor->totalSize, 370u);
}

TEST(DDSEngineInitTest, LoadFailureIsLoggedAtFatalOnceAndRethrownUnchanged) {
    SKIP_UNLESS_LOGGED(Zendrix::fatal);
    CapturedLog log;
    DDSEngine engine(IntrospectionConfig("/no/such/folder/types.xml"));
    std::string message;
    try {
        engine.Init();
        FAIL() << "Init succeeded";
    } catch (const std::exception& error) {
        message = error.what();
    }
    EXPECT_EQ(log.Count("fatal", "Init error loading dds xml files. err : " + message), 1u);
}

} // namespace

namespace {

// A handler that binds its own engine's listener gets the lock's refusal instead of a deadlock.
class RebindingListener : public Zendrix::EngineListener {
public:
    explicit RebindingListener(DDSEngine& engine) : m_engine(engine) {}
    void OnUserDataJson(const std::string&) override {
        try {
            m_engine.BindListener(this, 1);
        } catch (const std::system_error& error) {
            refused = error.code() == std::errc::resource_deadlock_would_occur;
        }
    }
    bool refused = false;

private:
    DDSEngine& m_engine;
};

TEST(DDSEngineTest, HandlerThatBindsItsOwnEngineIsRefused) {
    Engine e;
    RebindingListener listener(e.engine);
    e.engine.BindListener(&listener, Zendrix::ON_USER_DATA_JSON);
    e.engine.HandleDissectedSample(e.Sample(USER_DATA), e.processor.get());
    EXPECT_TRUE(listener.refused);
}

} // namespace
