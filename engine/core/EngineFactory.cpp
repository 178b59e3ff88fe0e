#include "core/EngineFactory.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "config/XMLParser.h"
#include "core/Logger.h"

namespace {

std::string MakeVersionString() {
    const unsigned long parts[] = {4, 6, 1, 5};
    std::string version;
    for (unsigned long part : parts) {
        char text[24];
        std::snprintf(text, sizeof text, "%lu", part);
        if (!version.empty()) {
            version += ".";
        }
        version += text;
    }
    return version;
}

const std::string OrvantaVersionString = MakeVersionString();

} // namespace

EngineFactory* EngineFactory::Instance() {
    static EngineFactory instance;
    return &instance;
}

void EngineFactory::SetConfiguration(const Zendrix::FactoryConfiguration& config) {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    if (m_configured.load()) {
        throw std::runtime_error("EngineFactory is already configured");
    }
    ConfigureLocked(config);
}

void EngineFactory::SetConfiguration(const std::string& configurationFilePath) {
    Zendrix::FactoryConfiguration config;
    XMLParser::InitFactoryConfigurationFromXML(configurationFilePath, config);
    SetConfiguration(config);
}

bool EngineFactory::ConfigureIfUnconfigured(const Zendrix::FactoryConfiguration& config) {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    if (m_configured.load()) {
        return false;
    }
    ConfigureLocked(config);
    return true;
}

void EngineFactory::ConfigureLocked(const Zendrix::FactoryConfiguration& config) {
    m_configuration = config;
    Logger::Init(m_configuration.loggerConfiguration);
    m_configured.store(true);
    ZLOG_INFO << "Successfully configured Zendrix-Orvanta factory";
    ZLOG_INFO << "Zendrix Orvanta Version " << OrvantaVersionString << " ; Built on " << __DATE__
              << " ; Supporting until RTPS Protocol " << Logger::RTPSProtocolVersion() << " (+ extensions)";
}

void EngineFactory::Reset() {
    ZLOG_DEBUG << "Reset";
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    if (!m_configured.load()) {
        return;
    }
    m_configured.store(false);
    Logger::Shutdown();
}

std::string EngineFactory::VersionString() {
    return OrvantaVersionString;
}
