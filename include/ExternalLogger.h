#pragma once
#include <string>

#include "EngineEnumerations.h"
#include "ZendrixExport.h"

namespace Zendrix {

// Lets a host write records into the library's process-wide log, under the same severity filter as the library's
// own records.
class ZENDRIX_API ExternalLogger {
public:
    ExternalLogger() = default;
    ~ExternalLogger() = default;

    // Writes one record with the text unchanged.
    static void Log(LogSeverityLevel level, std::string text);
};

} // namespace Zendrix
