#pragma once
#include <filesystem>
#include <mutex>

// Makes a folder the process's working directory for the life of the object and restores the previous one on
// every way out, failures included. The working directory is process-wide: whoever changes it, or resolves a
// relative path while DDS-XML files load, holds LoadingMutex(), so that engines initialised at the same time do
// not see each other's directory.
class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::filesystem::path& folder);
    ~CurrentDirectoryScope();
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

    static std::mutex& LoadingMutex();

private:
    std::filesystem::path m_previous;
};
