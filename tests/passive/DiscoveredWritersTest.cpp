// The discovered data writers as the passive engine hands them to the public class: one public record per endpoint
// record, in the database's key order, and a clear error while the engine has no database.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/EngineConfig.h"
#include "passive/PassiveEngine.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;

namespace {

// Checks the list of discovered writers that a PassiveEngine hands out over its life: refused
// before Init, empty right after it, filled by writers declared by hand, and refused again after
// Terminate. Config supplies a verified configuration whose type file the engine loads its types
// from, and ErrorOf turns the refusal into text that can be compared. No traffic is dissected
// here, so the records come from AddWriterDiscoveryDataInternal alone.
std::shared_ptr<EngineConfig> Config() {
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
    configuration.enableJsonOutput = true;
    configuration.ddsConfigurationFilesPath = {
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "xml" / "ddsperf" / "ddsperf_types.xml").string()};
    auto config = std::make_shared<EngineConfig>();
    config->InitializeAndVerifyConfiguration(configuration);
    return config;
}

// Only a std::runtime_error becomes text; another exception type escapes and fails the test. A
// call that succeeds gives "no error", which cannot match the expected message.
std::string ErrorOf(const PassiveEngine& engine) {
    try {
        engine.DiscoveredWriters();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

} // namespace

TEST(DiscoveredWritersTest, DeclaredWritersBecomePublicRecordsInKeyOrder) {
    EngineTestEnvironment environment;
    PassiveEngine engine(Config());
    engine.Init();
    // The higher GUID goes in first (...0202 before ...0102), so a list in order of insertion
    // would fail the checks below.
    engine.AddWriterDiscoveryDataInternal("0102030405060708090a0b0c00000202", "Second", "KeyedSeq");
    engine.AddWriterDiscoveryDataInternal("0102030405060708090a0b0c00000102", "First", "KeyedSeq");

    const std::vector<WriterInfo> writers = engine.DiscoveredWriters();
    ASSERT_EQ(writers.size(), 2u);
    EXPECT_EQ(writers[0].GUID, "0102030405060708090a0b0c00000102");
    EXPECT_EQ(writers[0].topicName, "First");
    EXPECT_EQ(writers[1].GUID, "0102030405060708090a0b0c00000202");
    EXPECT_EQ(writers[1].topicName, "Second");
    for (const WriterInfo& writer : writers) {
        EXPECT_EQ(writer.typeName, "KeyedSeq");
        EXPECT_EQ(writer.parentName, "Publisher");
        EXPECT_EQ(writer.entityFullName, "Publisher::" + writer.entityName);
    }
    engine.Terminate();
}

TEST(DiscoveredWritersTest, RefusedWithoutADatabase) {
    EngineTestEnvironment environment;
    PassiveEngine engine(Config());
    EXPECT_EQ(ErrorOf(engine), "the engine is shut down") << "before Init";
    engine.Init();
    // With a database but no writers the answer is an empty list, not an error.
    EXPECT_TRUE(engine.DiscoveredWriters().empty());
    engine.Terminate();
    EXPECT_EQ(ErrorOf(engine), "the engine is shut down") << "after Terminate";
}
