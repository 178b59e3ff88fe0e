// Feeds arbitrary bytes, as the engine-configuration file, to both readers of the file and to the check of the
// engine configuration it yields: every outcome must be a filled record or a std::exception, never a crash or a hang.
#include "config/EngineConfig.h"
#include "config/XMLParser.h"
#include "EngineConfiguration.h"
#include "FactoryConfiguration.h"

#include <boost/log/core.hpp>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

// One folder per fuzzing process holding the input file under its default name, removed at exit; relative paths
// in the file resolve against it.
class InputFolder {
public:
    InputFolder()
        : m_folder(std::filesystem::temp_directory_path() / ("configuration-fuzz-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(m_folder);
    }
    ~InputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

} // namespace

// The log would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boost::log::core::get()->set_logging_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputFolder input;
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
