// Feeds arbitrary bytes, as a DDS-XML file, to the type-file metadata walk and to the participant definition
// mapping: every outcome must be filled maps or a std::exception, never a crash, a hang or unbounded memory.
#include "config/EngineDDSConfig.h"
#include "config/XMLParser.h"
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
    // Includes resolve against the input's folder.
    static const FuzzInputFolder input("dds-xml-metadata-fuzz");
    const std::filesystem::path file = input.Folder() / "input.xml";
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
