#pragma once
#include <filesystem>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it on destruction.
// EnterAsWorkingDirectory makes it the process's working directory until destruction.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    void EnterAsWorkingDirectory();

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previousWorkingDirectory;
};

// The lines of every file in dir whose name begins with namePrefix, files in name order.
std::vector<std::string> ReadLinesOfFiles(const std::filesystem::path& dir, const std::string& namePrefix);

// Names of the files in dir whose name begins with namePrefix, in name order.
std::vector<std::string> FileNames(const std::filesystem::path& dir, const std::string& namePrefix);
