#include "config/CurrentDirectoryScope.h"

#include <system_error>

#include "core/Logger.h"

CurrentDirectoryScope::CurrentDirectoryScope(const std::filesystem::path& folder)
    : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
    std::error_code error;
    std::filesystem::current_path(m_previous, error);
    if (error) {
        ZLOG_ERROR << "Cannot restore the working directory " << m_previous.string() << " : " << error.message();
    }
}

std::mutex& CurrentDirectoryScope::LoadingMutex() {
    static std::mutex mutex;
    return mutex;
}
