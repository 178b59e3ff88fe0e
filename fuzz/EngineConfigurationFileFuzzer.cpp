// Feeds arbitrary bytes, as the engine-configuration file, to both readers of the file and to the check of the
// engine configuration it yields: every outcome must be a filled record or a std::exception, never a crash or a hang.
#include "config/EngineConfig.h"
#include "config/XMLParser.h"
#include "EngineConfiguration.h"
#include "FactoryConfiguration.h"
#include "FuzzInputFolder.h"

#include <boost/log/core.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

// The log would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boost::log::core::get()->set_logging_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Relative paths in the file resolve against its folder.
    static const FuzzInputFolder input("configuration-fuzz");
    std::ofstream(input.Folder() / "Zendrix_Orvanta_Config.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        Zendrix::FactoryConfiguration factory;
        XMLParser::InitFactoryConfigurationFromXML(input.Folder(), factory);
    } catch (const std::exception&) {
        // Refused files are the expected outcome for most mutations.
    }
    try {
        Zendrix::EngineConfiguration record;
        XMLParser::InitEngineConfigurationFromXML(input.Folder(), "", record);
        EngineConfig config;
        config.InitializeAndVerifyConfiguration(record);
    } catch (const std::exception&) {
    }
    return 0;
}
