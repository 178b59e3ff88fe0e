#include "config/ConfigurationFile.h"

#include <system_error>

ConfigurationFile::LoadStatus ConfigurationFile::Load(const std::filesystem::path& configurationFilePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    m_filePath = configurationFilePath;
    if (!fs::exists(m_filePath, error)) {
        return LoadStatus::MISSING;
    }
    const bool isDirectory = fs::is_directory(m_filePath, error);
    m_folder = isDirectory ? configurationFilePath : configurationFilePath.parent_path();
    // A bare file name lives in the working directory; an empty folder would make every resolved folder empty.
    if (m_folder.empty()) {
        m_folder = ".";
    }
    if (isDirectory) {
        m_filePath /= DEFAULT_FILE_NAME;
    }
    if (!fs::exists(m_filePath, error)) {
        return LoadStatus::MISSING;
    }
    // Links count by their target; a pipe or a device would block the reader or never end.
    if (!fs::is_regular_file(m_filePath, error)) {
        return LoadStatus::NOT_REGULAR;
    }
    if (!m_document.load_file(m_filePath.c_str(), pugi::parse_default, pugi::encoding_auto)) {
        return LoadStatus::CORRUPTED;
    }
    return LoadStatus::LOADED;
}
