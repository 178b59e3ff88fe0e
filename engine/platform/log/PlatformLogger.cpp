#include "platform/log/PlatformLogger.h"

#include <fastdds/dds/log/Log.hpp>
#include <fastdds/dds/log/StdoutErrConsumer.hpp>

#include "platform/log/FastDdsLogConsumer.h"

namespace platform {

using eprosima::fastdds::dds::Log;

PlatformLogger& PlatformLogger::Instance() {
    static PlatformLogger instance;
    return instance;
}

void PlatformLogger::SetVerbosity(PlatformLogVerbosity verbosity) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_verbosity = verbosity;
    ApplyToTransport();
}

void PlatformLogger::SetPrintFormat(PlatformLogPrintFormat format) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_format = format;
    ApplyToTransport();
}

void PlatformLogger::SetOutputFileSet(const std::string& prefix, const std::string& suffix, int32_t maxBytesPerFile,
                                      int32_t maxFiles) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fileSet = FileSet{prefix, suffix, maxBytesPerFile, maxFiles};
    m_files = std::make_shared<RotatingFileSet>(prefix, suffix, maxBytesPerFile, maxFiles);
    ApplyToTransport();
}

PlatformLogVerbosity PlatformLogger::Verbosity() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_verbosity;
}

PlatformLogPrintFormat PlatformLogger::PrintFormat() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

std::optional<PlatformLogger::FileSet> PlatformLogger::OutputFileSet() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fileSet;
}

void PlatformLogger::ApplyToTransport() {
    // ClearConsumers waits until Fast DDS's logging thread has written what it holds, so no entry reaches a
    // consumer that is being replaced.
    Log::ClearConsumers();
    if (m_verbosity == PlatformLogVerbosity::SILENT) {
        Log::SetVerbosity(Log::Kind::Error); // errors cannot be turned off in Fast DDS: without consumers they vanish
        return;
    }
    Log::SetVerbosity(Log::Kind::Info);
    if (m_files) {
        Log::RegisterConsumer(std::make_unique<FastDdsLogConsumer>(m_files, m_format));
    } else {
        Log::RegisterConsumer(std::make_unique<eprosima::fastdds::dds::StdoutErrConsumer>());
    }
}

} // namespace platform
