#pragma once
#include <stdexcept>
#include <string>

#include "core/Logger.h"

// Writes message to the process log at severity and throws it as a std::runtime_error: the public class reports
// each refused call both ways with the same text.
[[noreturn]] inline void LogAndThrow(Zendrix::LogSeverityLevel severity, const std::string& message) {
    Logger::Log(severity, message);
    throw std::runtime_error(message);
}
