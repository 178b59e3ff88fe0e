#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "dissection/TypeProcessor.h"
#include "passive/PassiveEngine.h"
#include "support/CapturedLog.h"
#include "support/core/EngineTestSupport.h"

namespace {

std::shared_ptr<EngineConfig> ValidatedConfig(std::vector<std::string> ddsPaths = {}) {
    auto config = std::make_shared<EngineConfig>();
    config->InitializeAndVerifyConfiguration(IntrospectionConfiguration(std::move(ddsPaths)));
    return config;
}

TEST(DDSEngineInitTest, LoadsTheFilesAndBuildsTheMetadataBlock) {
    EngineTestEnvironment environment;
    const std::shared_ptr<EngineConfig> config = ValidatedConfig();
    PassiveEngine engine(config);
    engine.Init();
    ASSERT_NE(config->m_engineDDSConfig, nullptr);
    EXPECT_EQ(config->m_engineDDSConfig->m_typesBasicInfo.size(), 4u);
    ASSERT_NE(config->m_engineDDSConfig->m_domainInfo, nullptr);
    EXPECT_EQ(config->m_engineDDSConfig->m_domainInfo->participantName, "Station");
    EXPECT_EQ(config->m_metadataBlockSize, config->m_sampleInfoTypeProcessor->totalSize +
                                               config->m_commonMetadataTypeProcessor->totalSize +
                                               config->m_passiveMetadataTypeProcessor->totalSize);
    ASSERT_NE(engine.m_engineDB, nullptr);
    EXPECT_TRUE(static_cast<bool>(engine.m_sampleSink));
    engine.Terminate();
    EXPECT_EQ(engine.m_engineDB, nullptr);
}

TEST(DDSEngineInitTest, LoadFailureIsLoggedOnceAtFatalAndPassesOn) {
    EngineTestEnvironment environment;
    SKIP_UNLESS_LOGGED(Zendrix::fatal);
    CapturedLog log;
    const std::string broken =
        (std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "core" / "retry" / "broken_participant.xml").string();
    PassiveEngine engine(ValidatedConfig({broken}));
    EXPECT_ANY_THROW(engine.Init());
    size_t fatal = 0;
    for (const CapturedLog::Record& record : log.Records()) {
        fatal += record.severity == "fatal" && record.message.rfind("Init error loading dds xml files. err : ", 0) == 0;
    }
    EXPECT_EQ(fatal, 1u);
    EXPECT_EQ(engine.m_engineDB, nullptr); // nothing after the failed step was built
}

} // namespace
