// The public engine class: its static factory operations.
#include <exception>

#include "Orvanta.h"
#include "config/NetworkAdapterList.h"
#include "core/EngineFactory.h"
#include "core/Logger.h"

namespace Zendrix {

std::string Orvanta::Version() {
    return EngineFactory::VersionString();
}

void Orvanta::SetFactoryConfiguration(const FactoryConfiguration& configuration) {
    try {
        EngineFactory::Instance()->SetConfiguration(configuration);
    } catch (const std::exception& e) {
        ZLOG_ERROR << "error in SetFactoryConfiguration : " << e.what();
        throw;
    }
}

void Orvanta::SetFactoryConfiguration(const std::string& configurationFilePath) {
    try {
        EngineFactory::Instance()->SetConfiguration(configurationFilePath);
    } catch (const std::exception& e) {
        ZLOG_ERROR << "error in SetFactoryConfiguration : " << e.what();
        throw;
    }
}

void Orvanta::FinalizeFactory() {
    try {
        EngineFactory::Instance()->Reset();
    } catch (const std::exception& e) {
        ZLOG_ERROR << "error in FinalizeFactory : " << e.what();
        throw;
    }
}

std::vector<std::string> Orvanta::GetAvailableNetworkAdaptersList() {
    return NetworkAdapterList::GetAvailableNetworkAdaptersList();
}

} // namespace Zendrix
