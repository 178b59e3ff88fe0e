#pragma once
// One folder per fuzzing process for the files a target writes its input to, removed at exit: parallel fuzzing
// processes never share a file, and relative paths inside an input resolve in a folder that holds nothing else.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

class FuzzInputFolder {
public:
    explicit FuzzInputFolder(const std::string& prefix)
        : m_folder(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(m_folder);
    }
    ~FuzzInputFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    FuzzInputFolder(const FuzzInputFolder&) = delete;
    FuzzInputFolder& operator=(const FuzzInputFolder&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};
