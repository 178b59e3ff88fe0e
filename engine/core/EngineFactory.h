#pragma once
#include <atomic>
#include <shared_mutex>
#include <string>

#include "FactoryConfiguration.h"

// The process-wide factory: holds the factory configuration and whether the process is configured. Configuring
// sets up the process log once; Reset flushes it and allows a new configuration.
class EngineFactory {
public:
    static EngineFactory* Instance();

    // Throws std::runtime_error "EngineFactory is already configured" when configured; lets the log set-up's
    // errors pass, leaving the factory unconfigured.
    void SetConfiguration(const Zendrix::FactoryConfiguration& config);

    // Reads the <factory> section of an engine-configuration file (or of the default file in a directory), then
    // configures as above. The file is read before the factory is looked at, so its errors come first.
    void SetConfiguration(const std::string& configurationFilePath);

    // Configures with config when the factory is unconfigured, as one step under the factory's lock, so that
    // concurrent callers never see "already configured". Returns whether this call configured it.
    bool ConfigureIfUnconfigured(const Zendrix::FactoryConfiguration& config);

    void Reset();

    bool IsConfigured() const { return m_configured.load(); }

    static std::string VersionString();

    EngineFactory(const EngineFactory&) = delete;
    EngineFactory& operator=(const EngineFactory&) = delete;

private:
    EngineFactory() = default;

    // Called with m_mutex held exclusively.
    void ConfigureLocked(const Zendrix::FactoryConfiguration& config);

    Zendrix::FactoryConfiguration m_configuration;
    std::shared_mutex m_mutex;
    std::atomic<bool> m_configured{false};
};
