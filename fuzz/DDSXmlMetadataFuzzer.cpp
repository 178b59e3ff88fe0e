// Feeds arbitrary bytes, as a DDS-XML file, to the type-file metadata walk and to the participant definition
// mapping: every outcome must be filled maps or a std::exception, never a crash, a hang or unbounded memory.
#include "config/EngineDDSConfig.h"
#include "config/XMLParser.h"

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

// One file per fuzzing process, rewritten for every input and removed at exit; includes resolve against its folder.
class InputFile {
public:
    InputFile()
        : m_path(std::filesystem::temp_directory_path() /
                 ("dds-xml-metadata-fuzz-" + std::to_string(getpid()) + ".xml")) {}
    ~InputFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

// The log would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boost::log::core::get()->set_logging_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const InputFile input;
    const std::filesystem::path& file = input.Path();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    EngineDDSConfig config(Zendrix::EngineOperationMode::TYPE_INTROSPECTION, {}, -1, "", true);
    try {
        XMLParser::ExtractTypeFilesInfo({file, file.parent_path()}, &config);
    } catch (const std::exception&) {
        // Refused input is the expected outcome for most mutations.
    }
    try {
        (void)XMLParser::MapDDSDomainParticipantConfiguration(file.string(), &config, "");
    } catch (const std::exception&) {
    }
    return 0;
}
