#include "platform/log/RotatingFileSet.h"

#include <system_error>
#include <utility>

namespace platform {

RotatingFileSet::RotatingFileSet(std::string prefix, std::string suffix, int32_t maxBytesPerFile, int32_t maxFiles)
    : m_prefix(std::move(prefix)), m_suffix(std::move(suffix)), m_maxBytesPerFile(maxBytesPerFile), m_maxFiles(maxFiles) {}

std::filesystem::path RotatingFileSet::FilePath(uint64_t n) const {
    return m_prefix + "_" + std::to_string(n) + m_suffix;
}

void RotatingFileSet::WriteLine(std::string_view line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t size = line.size() + 1;
    const bool full = m_maxBytesPerFile > 0 && m_bytesInFile > 0 &&
                      m_bytesInFile + size > static_cast<uint64_t>(m_maxBytesPerFile);
    if (m_fileNumber == 0 || full) {
        OpenNext();
    }
    m_file << line << '\n';
    m_file.flush();
    m_bytesInFile += size;
}

void RotatingFileSet::OpenNext() {
    m_file.close();
    ++m_fileNumber;
    m_file.open(FilePath(m_fileNumber), std::ios::out | std::ios::trunc);
    m_bytesInFile = 0;
    if (m_maxFiles > 0 && m_fileNumber > static_cast<uint64_t>(m_maxFiles)) {
        std::error_code ignored; // a file removed by someone else is no reason to stop logging
        std::filesystem::remove(FilePath(m_fileNumber - static_cast<uint64_t>(m_maxFiles)), ignored);
    }
}

} // namespace platform
