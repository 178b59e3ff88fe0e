/*
 * Sets up and tears down the surroundings of an engine test: a scratch working directory, a
 * factory configured to log into it, and a two-thread introspection configuration. The environment
 * object must exist before the test touches the factory, because its constructor finalizes the
 * factory and configures it anew.
 */
#include "support/core/EngineTestSupport.h"

#include <stdexcept>

#include "Orvanta.h"
#include "support/ParkProcessLog.h"

std::filesystem::path IntrospectionDataDir() {
    return std::filesystem::path(ZENDRIX_TEST_DATA_DIR) / "core" / "introspection";
}

Zendrix::EngineConfiguration IntrospectionConfiguration(std::vector<std::string> ddsPaths) {
    Zendrix::EngineConfiguration configuration;
    configuration.engineOperationMode = Zendrix::EngineOperationMode::TYPE_INTROSPECTION;
    configuration.threadPoolSize = 2;
    configuration.ddsConfigurationFilesPath =
        ddsPaths.empty() ? std::vector<std::string>{(IntrospectionDataDir() / "station.xml").string()} : ddsPaths;
    return configuration;
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        // Only std::runtime_error becomes text; other exception types pass through to the caller.
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

EngineTestEnvironment::EngineTestEnvironment() {
    m_work.EnterAsWorkingDirectory();
    Zendrix::Orvanta::FinalizeFactory();
    Zendrix::FactoryConfiguration factory;
    factory.loggerConfiguration.verbosity = Zendrix::trace;
    factory.loggerConfiguration.path = m_work.Path().string();
    Zendrix::Orvanta::SetFactoryConfiguration(factory);
}

EngineTestEnvironment::~EngineTestEnvironment() {
    // This body runs before m_work is destroyed, so the log is parked while its directory still
    // exists.
    Zendrix::Orvanta::FinalizeFactory();
    ParkProcessLog();
}
