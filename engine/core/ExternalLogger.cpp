#include "ExternalLogger.h"

#include "core/Logger.h"

namespace Zendrix {

void ExternalLogger::Log(LogSeverityLevel level, std::string text) {
    ::Logger::Log(level, text);
}

} // namespace Zendrix
