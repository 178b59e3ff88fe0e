#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// A numbered set of text files prefix + "_" + n + suffix (n from 1). A line that would make the current file exceed
// the byte limit opens the next file; when more than the file limit exist, the oldest one is deleted. A limit of
// zero or below means no limit. Every line is flushed as it is written.
class RotatingFileSet {
public:
    RotatingFileSet(std::string prefix, std::string suffix, int32_t maxBytesPerFile, int32_t maxFiles);

    void WriteLine(std::string_view line);

    // Path of file number n of the set.
    std::filesystem::path FilePath(uint64_t n) const;

private:
    void OpenNext();

    const std::string m_prefix;
    const std::string m_suffix;
    const int32_t m_maxBytesPerFile;
    const int32_t m_maxFiles;
    std::mutex m_mutex;
    std::ofstream m_file;
    uint64_t m_fileNumber = 0; // 0: no file open yet
    uint64_t m_bytesInFile = 0;
};

} // namespace platform
