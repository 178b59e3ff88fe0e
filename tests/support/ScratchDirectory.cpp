#include "support/ScratchDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

ScratchDirectory::ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zendrix-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch directory from " + pattern);
    }
    m_path = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    if (!m_previousWorkingDirectory.empty()) {
        std::filesystem::current_path(m_previousWorkingDirectory, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

void ScratchDirectory::EnterAsWorkingDirectory() {
    m_previousWorkingDirectory = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
}

std::vector<std::string> FileNames(const std::filesystem::path& dir, const std::string& namePrefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind(namePrefix, 0) == 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ReadLinesOfFiles(const std::filesystem::path& dir, const std::string& namePrefix) {
    std::vector<std::string> lines;
    for (const std::string& name : FileNames(dir, namePrefix)) {
        std::ifstream file(dir / name);
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
    }
    return lines;
}
