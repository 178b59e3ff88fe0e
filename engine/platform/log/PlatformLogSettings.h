#pragma once
// Settings of the platform layer's own log.
#include <cstdint>

namespace platform {

enum class PlatformLogVerbosity : int32_t {
    SILENT = 0,      // nothing is written
    STATUS_ALL = 63, // errors, warnings and status messages
};

enum class PlatformLogPrintFormat : int32_t {
    DEFAULT = 0,          // kind, category and message
    TIMESTAMPED = 0x512,  // the same behind the time of the entry
};

} // namespace platform
