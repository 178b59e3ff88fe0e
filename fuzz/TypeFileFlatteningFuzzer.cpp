// Feeds arbitrary bytes, as a DDS-XML type file named in the configuration, to the engine's loading (schema
// validation, metadata walk, document store) and flattens every type that loads, with the array formats both ways:
// every outcome must be columns or a std::exception, never a crash, a hang or unbounded memory (the column and
// typedef-chain limits bound what a small file can ask for).
#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "dissection/Column.h"
#include "dissection/DynamicTypeDissector.h"
#include "FuzzInputFolder.h"

#include <boost/log/core.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void Flatten(const std::shared_ptr<EngineDDSConfig>& dds, Zendrix::CharArrayFormat chars,
             Zendrix::ByteArrayFormat bytes) {
    auto config = std::make_shared<EngineConfig>();
    config->m_engineDDSConfig = dds;
    config->m_charArrayOutputFormat = chars;
    config->m_byteArrayOutputFormat = bytes;
    for (const std::string& name : dds->m_typeNames) {
        std::vector<Column*> columns;
        try {
            DynamicTypeDissector::DissectDynamicType(*dds->ExtractDynamicType(name), &columns, config);
        } catch (const std::exception&) {
            // Refused types are an expected outcome.
        }
        for (Column* column : columns) {
            delete column;
        }
    }
}

} // namespace

// The log would only slow the search down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boost::log::core::get()->set_logging_enabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInputFolder input("type-file-fuzz");
    const std::filesystem::path file = input.Folder() / "types.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto dds = std::make_shared<EngineDDSConfig>(Zendrix::EngineOperationMode::TYPE_INTROSPECTION,
                                                 std::vector<std::filesystem::path>{file}, -1, "", true);
    try {
        dds->Init();
    } catch (const std::exception&) {
        return 0; // refused files are the expected outcome for most mutations
    }
    Flatten(dds, Zendrix::CharArrayFormat::BYTE, Zendrix::ByteArrayFormat::ELEMENT);
    Flatten(dds, Zendrix::CharArrayFormat::STRING, Zendrix::ByteArrayFormat::BUFFER);
    return 0;
}
