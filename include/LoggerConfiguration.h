#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "EngineEnumerations.h"
#include "ZendrixExport.h"

namespace Zendrix {

// Process-wide log settings.
class ZENDRIX_API LoggerConfiguration {
public:
    LoggerConfiguration() = default;
    ~LoggerConfiguration() = default;

    LogSeverityLevel verbosity = info;
    uint64_t maxFiles = 1;
    uint64_t maxFileSize = std::numeric_limits<uint64_t>::max();
    std::string path; // empty: the current directory
};

} // namespace Zendrix
