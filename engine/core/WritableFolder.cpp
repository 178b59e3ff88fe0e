#include "core/WritableFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

std::string WritableFolder::Problem(const std::filesystem::path& folder) {
    const std::string pattern = (folder / ".Zendrix.OrvantaLog_probe_XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        return std::generic_category().message(errno);
    }
    ::close(descriptor);
    ::unlink(name.data());
    return {};
}
