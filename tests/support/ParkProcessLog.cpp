#include "support/ParkProcessLog.h"

#include <filesystem>

#include "core/Logger.h"

void ParkProcessLog() {
    Zendrix::LoggerConfiguration parked;
    parked.verbosity = static_cast<Zendrix::LogSeverityLevel>(Zendrix::fatal + 1);
    parked.path = std::filesystem::temp_directory_path().string();
    Logger::Init(parked);
}
