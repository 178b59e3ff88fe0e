/*
 * Pins what an engine's calls report before Init, after Init and while running: listener binding,
 * polling, type and endpoint queries, recordings and injection. The last tests cover handlers that
 * call back into their own engine. They pass a sample straight to the engine's m_sampleSink from a
 * worker thread, which runs the bound listener's handler without network traffic or a recording.
 * The handler stores what each call reported, and the test reads it after joining the worker.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DissectedSampleInterface.h"
#include "EngineListener.h"
#include "Orvanta.h"
#include "core/DDSEngine.h"
#include "core/DDSSample.h"
#include "core/OrvantaInternals.h"
#include "passive/PassiveDissectedSample.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;

namespace {

// Members are destroyed in reverse order, so the engine goes before its environment. Locals of a
// test body die earlier than both; a listener declared there has to be unbound or replaced before
// the test returns.
class OrvantaWorkCallsTest : public ::testing::Test {
protected:
    EngineTestEnvironment environment;
    Orvanta engine;
};

TEST_F(OrvantaWorkCallsTest, ListenerCallsBeforeInit) {
    // The comparison below needs the error records, so the test is skipped where they are not
    // logged.
    SKIP_UNLESS_LOGGED(Zendrix::error);
    CapturedLog log;
    EXPECT_EQ(ErrorOf([&] { engine.BindListener(nullptr, ON_USER_DATA_AVAILABLE_NOTIFICATION); }),
              "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized");
    EXPECT_EQ(ErrorOf([&] { engine.UnbindListener(); }),
              "Orvanta::UnbindListener Fatal Error: Cannot unbind listener if Engine is not initialized");
    // Binding reports the state at error before the fatal record; unbinding writes only the fatal one.
    std::vector<std::pair<std::string, std::string>> records;
    // Other severities are filtered out, so further trace or debug records do not disturb the
    // test. The order of the remaining records is part of the check.
    for (const CapturedLog::Record& record : log.Records()) {
        if (record.severity == "error" || record.severity == "fatal") {
            records.emplace_back(record.severity, record.message);
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"error", "Cannot bind listener if Engine is not initialized"},
        {"fatal", "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized"},
        {"fatal", "Orvanta::UnbindListener Fatal Error: Cannot unbind listener if Engine is not initialized"},
    };
    EXPECT_EQ(records, expected);
}

TEST_F(OrvantaWorkCallsTest, EventsOfAnOutputThatIsOffAreRefused) {
    engine.Init(IntrospectionConfiguration());
    EngineListener listener;
    // Both refusals depend on the configuration, which has the JSON and map outputs off; the
    // engine itself is initialised.
    EXPECT_EQ(ErrorOf([&] { engine.BindListener(&listener, ON_USER_DATA_JSON); }),
              "Orvanta::BindListener Fatal Error: Cannot register to JSON based events without enabling the engine "
              "JSON output");
    EXPECT_EQ(ErrorOf([&] { engine.BindListener(&listener, ON_DISCOVERY_DATA_MAP); }),
              "Orvanta::BindListener Fatal Error: Cannot register to MAP based events without enabling the engine MAP "
              "output");
    // Bits above the low 32 do not count.
    engine.BindListener(&listener, (uint64_t{1} << 32) | ON_USER_DATA_AVAILABLE_NOTIFICATION);
    // 1 << 33 has no bit set in the low 32, so this amounts to an empty selection, which is
    // accepted without an error.
    engine.SetQueuedMessageKind(uint64_t{1} << 33);
    // The listener is a local and would otherwise still be bound when it goes out of scope, ahead
    // of the fixture's engine.
    engine.UnbindListener();
}

TEST_F(OrvantaWorkCallsTest, PollingNeedsARunningEngineAndNeverBlocks) {
    engine.Init(IntrospectionConfiguration());
    // Init alone is not enough for polling, unlike the type query, which works without Run.
    EXPECT_EQ(ErrorOf([&] { engine.GetNextDissectedSample(); }), "Engine is not initialized / running");
    engine.Run();
    const std::shared_ptr<DissectedSampleInterface> sample = engine.GetNextDissectedSample();
    // An empty queue yields an object that answers true to IsNull, not a null pointer, so callers
    // can use the result without a pointer check.
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->IsNull());
    EXPECT_EQ(sample->ToJson(), "");
}

TEST_F(OrvantaWorkCallsTest, TypesAndEndpointsOfTheLoadedFiles) {
    EXPECT_EQ(ErrorOf([&] { engine.GetTypesBasicInfo(); }), "Engine is not initialized / running");
    // The endpoint queries return empty lists before Init where the type query throws. An empty
    // list therefore does not tell a caller whether the engine was initialised.
    EXPECT_TRUE(engine.GetReadersInfo().empty());
    EXPECT_TRUE(engine.GetWritersInfo().empty());

    engine.Init(IntrospectionConfiguration()); // not run: these need no running engine
    const std::vector<TypeBasicInfo> types = engine.GetTypesBasicInfo();
    // ASSERT rather than EXPECT, because indexing a shorter vector below would be undefined
    // behaviour.
    ASSERT_EQ(types.size(), 4u);
    EXPECT_EQ(types[2].name, "Reading");
    EXPECT_EQ(types[2].fullName, "weather::Reading");

    const std::vector<WriterInfo> writers = engine.GetWritersInfo();
    ASSERT_EQ(writers.size(), 2u);
    EXPECT_EQ(writers[0].entityName, "AlertWriter"); // by name
    EXPECT_EQ(writers[0].parentName, "Outbox");
    EXPECT_EQ(writers[0].entityFullName, "Outbox::AlertWriter");
    EXPECT_EQ(writers[0].topicName, "Alerts");
    // weather::Alert is not among the four types that this configuration lists, so an endpoint can
    // name a type that GetTypesBasicInfo does not return.
    EXPECT_EQ(writers[0].typeName, "weather::Alert");
    EXPECT_EQ(writers[1].entityName, "ReadingWriter");
    const std::vector<ReaderInfo> readers = engine.GetReadersInfo();
    ASSERT_EQ(readers.size(), 1u);
    EXPECT_EQ(readers[0].entityFullName, "Inbox::PairReader");
    EXPECT_EQ(readers[0].typeName, "weather::Pair");
}

TEST_F(OrvantaWorkCallsTest, PassiveMonitoringCallsRefuseTypeIntrospection) {
    EXPECT_EQ(ErrorOf([&] { engine.GetDiscoveredWritersInfo(); }),
              "GetDiscoveredWritersInfo Engine is not initialized");
    engine.Init(IntrospectionConfiguration());
    engine.Run();
    // The same call now gives a different reason: the check for an engine comes first, and the
    // mode is looked at once there is one.
    EXPECT_EQ(ErrorOf([&] { engine.GetDiscoveredWritersInfo(); }),
              "Operation not supported in Active opertaion mode (only Passive/RecordDissection.");
    EXPECT_EQ(ErrorOf([&] { engine.AddWriterDiscoveryData("0102", "Readings", "weather::Reading"); }),
              "AddWriterDiscoveryData not support in ACTIVE operation modes ");
}

TEST_F(OrvantaWorkCallsTest, RecordingFilesNeedARunningEngine) {
    engine.Init(IntrospectionConfiguration());
    // The running state is checked before the file, so the missing capture.pcap is not mentioned
    // yet. After Run the same call gets as far as the file check.
    EXPECT_EQ(ErrorOf([&] { engine.DissectRecordingFile("capture.pcap", true); }),
              "PassiveEngine::DissectRecordingFile Error : Cannot DissectRecordingFile if the engine in not running. "
              "Call Run() before calling this function");
    engine.Run();
    EXPECT_EQ(ErrorOf([&] { engine.DissectRecordingFile("capture.pcap", true); }),
              "PassiveEngine::DissectRecordingFile Error : DissectRecordingFilecapture.pcap doesn't exist.");
}

TEST_F(OrvantaWorkCallsTest, InjectionChecksItsInputThenTheMode) {
    CapturedLog log;
    // The engine is not initialised here, yet the error is about the JSON: the text is parsed
    // before the mode is looked at. "{bad" stops at the parser, while "{}" passes it and reaches
    // the mode check.
    const std::string malformed = ErrorOf([&] { engine.InjectMessage("ReadingWriter", "{bad", true, true); });
    EXPECT_EQ(malformed.rfind("Erroneous JSON string provided. Error:[json.exception.parse_error", 0), 0u) << malformed;
    EXPECT_EQ(log.Count("trace", "{bad"), 1u);
    const std::string modeText = "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. ";
    // Before Init the object is in its default monitoring mode, so it reports the mode. An object
    // that has been shut down answers "Engine is not initialized" to the same call.
    EXPECT_EQ(ErrorOf([&] { engine.InjectMessage("ReadingWriter", "{}", true, true); }), modeText);
    engine.Init(IntrospectionConfiguration());
    // The map overload has no text to parse, so the mode check is the first thing to refuse it.
    EXPECT_EQ(ErrorOf([&] { engine.InjectMessage("ReadingWriter", std::map<std::string, std::string>{}, true, true); }),
              modeText);
}

// Calls back into its own engine from the "available" notification and keeps what each call reported.
class ReenteringListener : public EngineListener {
public:
    explicit ReenteringListener(Orvanta& engine) : m_engine(engine) {}

    void OnUserDataAvailableNotification() override {
        // ErrorOf catches each refusal, so the handler runs through all its calls and no exception
        // escapes into the engine. The test compares the entries in this order.
        errors.push_back(ErrorOf([&] { m_engine.BindListener(this, ON_USER_DATA_AVAILABLE_NOTIFICATION); }));
        errors.push_back(ErrorOf([&] { m_engine.SetQueuedMessageKind(ON_USER_DATA_AVAILABLE_NOTIFICATION); }));
        errors.push_back(ErrorOf([&] { m_engine.UnbindListener(); }));
        errors.push_back(ErrorOf([&] { m_engine.Shutdown(); }));
        errors.push_back(ErrorOf([&] { m_engine.DissectRecordingFile("capture.pcap", true); }));
        // This is true only if the sample is already in the queue when the notification is sent.
        polled = !m_engine.GetNextDissectedSample()->IsNull(); // polling from a handler is allowed
    }

    // Written on the worker's thread and read by the test after join, which orders the two without
    // a lock.
    std::vector<std::string> errors;
    bool polled = false;

private:
    Orvanta& m_engine;
};

TEST_F(OrvantaWorkCallsTest, HandlerCallingBackIntoItsEngineGetsAnErrorNotADeadlock) {
    engine.Init(IntrospectionConfiguration());
    engine.Run();
    ReenteringListener listener(engine);
    engine.BindListener(&listener, ON_USER_DATA_AVAILABLE_NOTIFICATION);

    DDSEngine& dds = *OrvantaInternals::Impl(engine)->m_engine;
    const std::vector<Column*> noColumns;
    // The sample has no columns and no dissected content; it only has to travel through the sink.
    // USER_DATA makes it raise the user data notification that the listener is bound to.
    auto sample = std::make_shared<PassiveDissectedSample>(
        std::make_shared<DDSSample>(0, nullptr, &noColumns, dds.m_engineConfig), nullptr, USER_DATA);
    // A call that waited for a lock held by its own handler would show up as a join that does not
    // return.
    std::thread worker([&] { dds.m_sampleSink(sample, nullptr); });
    worker.join();

    EXPECT_EQ(listener.errors,
              (std::vector<std::string>{
                  "Orvanta::BindListener Fatal Error: BindListener cannot be called from a listener handler of the "
                  "same engine",
                  "Orvanta::BindListener Fatal Error: BindListener cannot be called from a listener handler of the "
                  "same engine",
                  "Orvanta::UnbindListener Fatal Error: UnbindListener cannot be called from a listener handler of "
                  "the same engine",
                  "Orvanta::Shutdown Error: Shutdown cannot be called from a listener handler of the same engine",
                  "PassiveEngine::DissectRecordingFile Error : a blocking DissectRecordingFile cannot be called from a "
                  "listener handler of the same engine"}));
    EXPECT_TRUE(listener.polled);

    // Outside a handler the same calls work.
    engine.UnbindListener();
    engine.Shutdown();
}

// Waits in its handler until released, then calls Run and Init of its own engine, keeping what each reported.
class RunningFromHandlerListener : public EngineListener {
public:
    explicit RunningFromHandlerListener(Orvanta& engine) : m_engine(engine) {}

    void OnUserDataAvailableNotification() override {
        // A promise can be fulfilled once and its future taken once, so each listener object can
        // handle a single notification; a second would throw std::future_error.
        entered.set_value();
        release.get_future().wait();
        // The engine is already running and initialised, so Run returns without an error and Init
        // is refused. What matters is that both return while another thread is waiting to bind.
        errors.push_back(ErrorOf([&] { m_engine.Run(); }));
        errors.push_back(ErrorOf([&] { m_engine.Init(IntrospectionConfiguration()); }));
    }

    std::promise<void> entered;
    std::promise<void> release;
    std::vector<std::string> errors;

private:
    Orvanta& m_engine;
};

TEST_F(OrvantaWorkCallsTest, HandlerRunningOrInitialisingItsEngineWhileAnotherThreadBindsBothReturn) {
    engine.Init(IntrospectionConfiguration());
    engine.Run();
    RunningFromHandlerListener listener(engine);
    engine.BindListener(&listener, ON_USER_DATA_AVAILABLE_NOTIFICATION);

    DDSEngine& dds = *OrvantaInternals::Impl(engine)->m_engine;
    const std::vector<Column*> noColumns;
    auto sample = std::make_shared<PassiveDissectedSample>(
        std::make_shared<DDSSample>(0, nullptr, &noColumns, dds.m_engineConfig), nullptr, USER_DATA);
    std::thread worker([&] { dds.m_sampleSink(sample, nullptr); });
    // The binder may start only when the handler is known to be inside. If it bound nullptr first,
    // the handler would not run and this wait would have no end.
    listener.entered.get_future().wait();
    // The binder waits for the listener lock that the handler's thread holds.
    std::thread binder([&] { engine.BindListener(nullptr, ON_USER_DATA_AVAILABLE_NOTIFICATION); });
    // Nothing signals that the binder has reached the lock, so it is given time to get there. On a
    // slow machine the binder may arrive late; the expectations still hold, but the overlap is not
    // exercised.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    listener.release.set_value();
    worker.join();
    binder.join();

    EXPECT_EQ(listener.errors, (std::vector<std::string>{"no error", "Orvanta Already Initialized"}));
    // This handler does not poll, so the sample is still queued after its notification.
    EXPECT_FALSE(engine.GetNextDissectedSample()->IsNull());
    engine.Shutdown();
}

} // namespace
