#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/log/PlatformLogSettings.h"
#include "platform/log/RotatingFileSet.h"

namespace platform {

// The platform layer's own log: what the DDS transport underneath (Fast DDS) reports about itself. One per process.
// Silent means that no entry is written anywhere; otherwise entries go to the configured file set, or to the
// console while none is configured.
class PlatformLogger {
public:
    struct FileSet {
        std::string prefix;
        std::string suffix;
        int32_t maxBytesPerFile = 0; // zero or below: unlimited
        int32_t maxFiles = 0;        // zero or below: unlimited
    };

    static PlatformLogger& Instance();

    void SetVerbosity(PlatformLogVerbosity verbosity);
    void SetPrintFormat(PlatformLogPrintFormat format);
    void SetOutputFileSet(const std::string& prefix, const std::string& suffix, int32_t maxBytesPerFile,
                          int32_t maxFiles);

    PlatformLogVerbosity Verbosity() const;
    PlatformLogPrintFormat PrintFormat() const;
    std::optional<FileSet> OutputFileSet() const;

private:
    PlatformLogger() = default;

    // Replaces Fast DDS's consumers by the ones the current settings ask for; called with m_mutex held.
    void ApplyToTransport();

    mutable std::mutex m_mutex;
    PlatformLogVerbosity m_verbosity = PlatformLogVerbosity::STATUS_ALL;
    PlatformLogPrintFormat m_format = PlatformLogPrintFormat::DEFAULT;
    std::optional<FileSet> m_fileSet;
    std::shared_ptr<RotatingFileSet> m_files;
};

} // namespace platform
