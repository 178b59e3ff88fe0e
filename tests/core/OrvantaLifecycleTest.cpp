/*
 * Takes engine objects through construction, Init, Run, Shutdown, move and destruction and pins
 * the state, error text and log records at each step. Calls that should fail go through ErrorOf,
 * which hands back the error text, or "no error" when nothing was thrown. Tests that count log
 * records declare the environment, then the captured log, then the engine, so at scope end the
 * engine goes first and can still write to both. Where the public calls do not show enough,
 * OrvantaInternals gives access to the implementation's configuration and thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Orvanta.h"
#include "config/EngineConfig.h"
#include "core/EngineFactory.h"
#include "core/OrvantaImpl.h"
#include "core/OrvantaInternals.h"
#include "passive/PassiveEngine.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;
namespace fs = std::filesystem;

namespace {

std::string RetryData(const std::string& file) {
    return (fs::path(ZENDRIX_TEST_DATA_DIR) / "core" / "retry" / file).string();
}

// Keeps the order in which the engine lists its types, so comparing the result with a vector
// checks the order as well as the names. An engine that is not initialised throws from
// GetTypesBasicInfo, and that passes through here.
std::vector<std::string> TypeNames(Orvanta& engine) {
    std::vector<std::string> names;
    for (const TypeBasicInfo& info : engine.GetTypesBasicInfo()) {
        names.push_back(info.fullName);
    }
    return names;
}

TEST(OrvantaLifecycleTest, FreshObjectHasTheDefaultModeAndCanOnlyBeInitialised) {
    EngineTestEnvironment environment;
    Orvanta engine;
    // The mode can be read with no engine behind it. The check after Init expects a different
    // value, which shows that Init took the mode from the configuration.
    EXPECT_EQ(engine.OperationMode(), EngineOperationMode::ACTIVE_DYNAMIC_MONITORING);
    EXPECT_EQ(ErrorOf([&] { engine.Run(); }), "Engine is not initialized");
    engine.Shutdown(); // nothing to shut down; the object stays usable
    engine.Init(IntrospectionConfiguration());
    EXPECT_EQ(engine.OperationMode(), EngineOperationMode::TYPE_INTROSPECTION);
}

TEST(OrvantaLifecycleTest, InitWithoutFactoryConfigurationConfiguresTheDefaultLog) {
    EngineTestEnvironment environment;
    // The factory is shared by the whole process and an earlier test may have configured it.
    // Finalizing it first makes the ASSERT below hold whatever the test order.
    Orvanta::FinalizeFactory();
    ASSERT_FALSE(EngineFactory::Instance()->IsConfigured());
    Orvanta engine;
    engine.Init(IntrospectionConfiguration());
    EXPECT_TRUE(EngineFactory::Instance()->IsConfigured());
    EXPECT_TRUE(fs::exists(environment.WorkDir() / "Zendrix.OrvantaLog_0.log"));
}

TEST(OrvantaLifecycleTest, SecondInitIsRefusedAndLeavesTheEngineWorking) {
    EngineTestEnvironment environment;
    CapturedLog log;
    Orvanta engine;
    engine.Init(IntrospectionConfiguration());
    EXPECT_EQ(log.Count("info", "Successfully initialized Zendrix-Orvanta in TYPE_INTROSPECTION operation mode"), 1u);
    // The refusal is both thrown and logged once at error. It must come before anything of the
    // first engine is replaced, which the type count below confirms.
    EXPECT_EQ(ErrorOf([&] { engine.Init(IntrospectionConfiguration()); }), "Orvanta Already Initialized");
    EXPECT_EQ(log.Count("error", "Orvanta Already Initialized"), 1u);
    EXPECT_EQ(TypeNames(engine).size(), 4u);
}

TEST(OrvantaLifecycleTest, RefusedConfigurationLeavesTheObjectReadyForAnotherInit) {
    EngineTestEnvironment environment;
    Orvanta engine;
    EngineConfiguration refused = IntrospectionConfiguration();
    // Zero is the nearest value below the accepted range, which starts at 1.
    refused.threadPoolSize = 0;
    EXPECT_EQ(ErrorOf([&] { engine.Init(refused); }),
              "Error initializing and verifing engine configuration. engineConfiguration.threadPoolSize is not in "
              "range [1,INT32_MAX] - 0");
    // The same object is used again on purpose: had the refused attempt left an engine behind,
    // this call would report "Orvanta Already Initialized".
    engine.Init(IntrospectionConfiguration());
    engine.Run();
}

TEST(OrvantaLifecycleTest, RetryAfterAFailedEngineInitStartsFromACleanConfiguration) {
    EngineTestEnvironment environment;
    // The reference engine measures the metadata block that a load with no earlier attempt
    // produces. It stays alive during the test, so two initialised engines exist side by side at
    // the end.
    Orvanta reference;
    reference.Init(IntrospectionConfiguration());
    const uint32_t metadataBlockSize = OrvantaInternals::Impl(reference)->m_engineConfig->m_metadataBlockSize;
    // Without this check the final comparison could pass with zero on both sides.
    ASSERT_GT(metadataBlockSize, 0u);

    Orvanta engine;
    const std::string failure = ErrorOf([&] {
        engine.Init(IntrospectionConfiguration({RetryData("garden_types.xml"), RetryData("broken_participant.xml")}));
    });
    // rfind with position 0 is a starts-with test. Only the prefix is pinned; the reason that
    // follows it is left open.
    EXPECT_EQ(failure.rfind("PassiveEngine::Init Fatal Error: ", 0), 0u) << failure;
    // The mode is the one that was asked for, not the default of a fresh object. The configuration
    // step had thus already succeeded when the engine's own Init failed, so there is state that
    // the retry has to replace.
    EXPECT_EQ(engine.OperationMode(), EngineOperationMode::TYPE_INTROSPECTION);

    engine.Init(IntrospectionConfiguration());
    // Neither the paths nor the metadata block of the failed attempt are carried over.
    EXPECT_EQ(TypeNames(engine),
              (std::vector<std::string>{"weather::Pair", "weather::Header", "weather::Reading", "weather::Tagged"}));
    EXPECT_EQ(OrvantaInternals::Impl(engine)->m_engineConfig->m_metadataBlockSize, metadataBlockSize);
    // The failed attempt passed two files and the retry one, so paths carried over would give 3
    // here instead of 1.
    EXPECT_EQ(OrvantaInternals::Impl(engine)->m_engineConfig->m_ddsConfigurationFilesPath.size(), 1u);
}

// Without a participant definition the active engine refuses before it creates any participant.
TEST(OrvantaLifecycleTest, ActiveModesNeedAParticipantDefinition) {
    EngineTestEnvironment environment;
    const std::string typesOnly = (fs::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string();
    for (const EngineOperationMode mode :
         {EngineOperationMode::ACTIVE_STATIC_MONITORING, EngineOperationMode::ACTIVE_DYNAMIC_MONITORING,
          EngineOperationMode::MESSAGE_INJECTION}) {
        // The introspection configuration serves as a base whose mode is then overwritten, so the
        // three passes differ in the mode alone.
        EngineConfiguration configuration = IntrospectionConfiguration({typesOnly});
        configuration.engineOperationMode = mode;
        configuration.enableJsonOutput = true;
        // Each mode gets a new object, so no pass can be influenced by the failure before it.
        Orvanta engine;
        EXPECT_EQ(ErrorOf([&] { engine.Init(configuration); }),
                  "ActiveEngine::Init Fatal Error: no DDS participant complient file was loaded by the engine. Cannot "
                  "create participant");
        // A failed Init must not leave a half-initialised object: Run answers just as it does on
        // an object that never saw Init.
        EXPECT_EQ(ErrorOf([&] { engine.Run(); }), "Engine is not initialized");
    }
}

TEST(OrvantaLifecycleTest, InitFromAConfigurationFile) {
    EngineTestEnvironment environment;
    CapturedLog log;
    const std::string file = (IntrospectionDataDir() / "Zendrix_Orvanta_Config.xml").string();
    Orvanta engine;
    engine.Init(file, "unused");
    EXPECT_EQ(engine.OperationMode(), EngineOperationMode::TYPE_INTROSPECTION);
    EXPECT_EQ(engine.GetWritersInfo().size(), 2u);

    // The file overload wraps the error of the inner Init in a prefix that names the file. One
    // refused call therefore leaves two records: the bare reason at error and the wrapped text at
    // fatal.
    const std::string expected =
        "Error initializing Engine from XML configuration file " + file + ". Error = Orvanta Already Initialized";
    EXPECT_EQ(ErrorOf([&] { engine.Init(file, "unused"); }), expected);
    EXPECT_EQ(log.Count("error", "Orvanta Already Initialized"), 1u);
    EXPECT_EQ(log.Count("fatal", expected), 1u);

    Orvanta missing;
    const std::string text = ErrorOf([&] { missing.Init("no/such/file.xml", ""); });
    // Just the prefix with the path is compared, since the reason after "Error = " depends on how
    // opening the file fails.
    EXPECT_EQ(text.rfind("Error initializing Engine from XML configuration file no/such/file.xml. Error = ", 0), 0u)
        << text;
}

TEST(OrvantaLifecycleTest, RunTwiceStartsOneHouseKeepingThread) {
    EngineTestEnvironment environment;
    CapturedLog log;
    Orvanta engine;
    engine.Init(IntrospectionConfiguration());
    engine.Run();
    // The thread id is the evidence that the second Run started nothing. Assigning a new thread
    // over one that is still joinable would end the process through std::terminate.
    const std::thread::id houseKeeping = OrvantaInternals::Impl(engine)->m_houseKeepingThread.get_id();
    engine.Run();
    EXPECT_EQ(OrvantaInternals::Impl(engine)->m_houseKeepingThread.get_id(), houseKeeping);
    EXPECT_EQ(log.Count("debug", "Engine is already running"), 1u);
    engine.Shutdown();
    EXPECT_EQ(log.Count("debug", "Shutting down engine house keeping thread"), 1u);
    EXPECT_EQ(log.Count("info", "Orvanta successfully shut down"), 1u);
}

// Every operation of an object that holds no engine any more, with what it reports.
void ExpectEveryOperationReportsNotInitialised(Orvanta& engine) {
    // These three queries do not throw without an engine: the mode falls back to the default and
    // the endpoint lists are empty. The calls that do throw are in the table below.
    EXPECT_EQ(engine.OperationMode(), EngineOperationMode::ACTIVE_DYNAMIC_MONITORING);
    EXPECT_TRUE(engine.GetReadersInfo().empty());
    EXPECT_TRUE(engine.GetWritersInfo().empty());
    // Each row pairs a call with the exact text it must report. The first row matters for reuse:
    // once an object has lost its engine to Shutdown or a move, Init is refused too, whereas a
    // Shutdown before the first Init leaves the object usable.
    const std::vector<std::pair<std::function<void()>, std::string>> rows = {
        {[&] { engine.Init(IntrospectionConfiguration()); }, "Engine is not initialized"},
        {[&] { engine.Run(); }, "Engine is not initialized"},
        {[&] { engine.BindListener(nullptr, 2); },
         "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized"},
        {[&] { engine.SetQueuedMessageKind(2); },
         "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized"},
        {[&] { engine.UnbindListener(); },
         "Orvanta::UnbindListener Fatal Error: Cannot unbind listener if Engine is not initialized"},
        {[&] { engine.GetNextDissectedSample(); }, "Engine is not initialized / running"},
        {[&] { engine.GetTypesBasicInfo(); }, "Engine is not initialized / running"},
        {[&] { engine.GetDiscoveredWritersInfo(); }, "GetDiscoveredWritersInfo Engine is not initialized"},
        {[&] { engine.AddWriterDiscoveryData("01", "t", "T"); }, "AddWriterDiscoveryData Engine is not initialized"},
        {[&] { engine.DissectRecordingFile("x.pcap", true); },
         "PassiveEngine::DissectRecordingFile Error : Engine is not initialized"},
        {[&] { engine.InjectMessage("w", std::map<std::string, std::string>{}, true, true); },
         "Engine is not initialized"},
        {[&] { engine.InjectMessage("w", "{}", true, true); }, "Engine is not initialized"},
        {[&] { engine.IntrospectType("weather::Pair"); }, "Cannot IntrospectType, Engine is not initialized"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row index is printed because several rows share the same text and the message alone
        // would not tell which call failed.
        EXPECT_EQ(ErrorOf(rows[i].first), rows[i].second) << "row " << i;
    }
    // Shutdown is the one call that must return quietly here; an exception would fail the calling
    // test.
    engine.Shutdown();
}

TEST(OrvantaLifecycleTest, ShutDownObjectReportsNotInitialisedEverywhere) {
    EngineTestEnvironment environment;
    CapturedLog log;
    Orvanta engine;
    engine.Init(IntrospectionConfiguration());
    engine.Shutdown(); // never run: nothing to join
    EXPECT_EQ(log.Count("info", "Orvanta successfully shut down"), 1u);
    engine.Shutdown();
    // Both calls so far have written this debug record. The count is taken before the helper
    // below, which calls Shutdown once more.
    EXPECT_EQ(log.Count("debug", "Shutdown"), 2u);
    ExpectEveryOperationReportsNotInitialised(engine);
}

TEST(OrvantaLifecycleTest, MovedFromObjectReportsNotInitialisedAndTheNewOneWorks) {
    EngineTestEnvironment environment;
    Orvanta engine;
    engine.Init(IntrospectionConfiguration());
    // The move happens between Init and Run, so an initialised engine that has no house keeping
    // thread yet changes owner.
    Orvanta moved(std::move(engine));
    // Using the moved-from object is intended: it has a defined state, the same as after a
    // Shutdown.
    ExpectEveryOperationReportsNotInitialised(engine);
    moved.Run();
    EXPECT_EQ(moved.OperationMode(), EngineOperationMode::TYPE_INTROSPECTION);
    EXPECT_EQ(moved.GetReadersInfo().size(), 1u);
}

TEST(OrvantaLifecycleTest, DestroyingARunningObjectShutsItDown) {
    EngineTestEnvironment environment;
    CapturedLog log;
    {
        // The inner scope ends the engine's life before the log is read. The destructor has to
        // leave the same two records as an explicit Shutdown of a running engine.
        Orvanta engine;
        engine.Init(IntrospectionConfiguration());
        engine.Run();
    }
    EXPECT_EQ(log.Count("debug", "Shutting down engine house keeping thread"), 1u);
    EXPECT_EQ(log.Count("info", "Orvanta successfully shut down"), 1u);
}

TEST(OrvantaLifecycleTest, EnginesInitialisedAtOnceConfigureTheFactoryOnce) {
    EngineTestEnvironment environment;
    for (int round = 0; round < 3; ++round) {
        // Each round starts with an unconfigured factory, so the six threads compete for its first
        // configuration again. The engines of the previous round are already destroyed at this
        // point.
        Orvanta::FinalizeFactory();
        std::vector<Orvanta> engines(6);
        // Both vectors have their final size before a thread starts, and each thread touches only
        // its own index, so no lock is needed.
        std::vector<std::string> errors(engines.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < engines.size(); ++i) {
            // The index is captured by value because the loop variable moves on while the thread
            // runs. ErrorOf also keeps exceptions inside the thread function, where an escaping
            // one would terminate the process.
            threads.emplace_back(
                [&, i] { errors[i] = ErrorOf([&] { engines[i].Init(IntrospectionConfiguration()); }); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (size_t i = 0; i < engines.size(); ++i) {
            EXPECT_EQ(errors[i], "no error") << "round " << round << " engine " << i;
        }
    }
}

TEST(OrvantaLifecycleTest, ImplementationJoinsARunningHouseKeepingThread) {
    Orvanta::OrvantaImpl impl;
    // Run is bypassed here, so the running flag is set by hand before the thread is started.
    impl.m_running.store(true);
    impl.StartHouseKeeping();
    // Destroying it without a Shutdown must join, not terminate the process.
}

TEST(OrvantaLifecycleTest, PassiveEngineStopsItsPoolWithoutTerminate) {
    EngineTestEnvironment environment;
    auto config = std::make_shared<EngineConfig>();
    // The configuration is filled and verified before the engine is built on it. In the second
    // half this step succeeds as well, so the failure comes from the engine's Init.
    config->InitializeAndVerifyConfiguration(IntrospectionConfiguration());
    auto engine = std::make_shared<PassiveEngine>(config);
    engine->Init();
    engine.reset(); // joins the pool's threads

    auto failing = std::make_shared<EngineConfig>();
    failing->InitializeAndVerifyConfiguration(IntrospectionConfiguration({RetryData("broken_participant.xml")}));
    auto halfBuilt = std::make_shared<PassiveEngine>(failing);
    EXPECT_ANY_THROW(halfBuilt->Init());
    // Terminate must cope with an engine whose Init threw part way, and with being called again.
    // The destructor then runs on the same object at the end of the test.
    halfBuilt->Terminate();
    halfBuilt->Terminate();
}

} // namespace
