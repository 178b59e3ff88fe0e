#include "support/AddressSpaceLimit.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

std::string LimitAddressSpace(size_t headroom) {
    size_t pages = 0;
    std::ifstream statm("/proc/self/statm");
    if (!(statm >> pages)) {
        return "cannot read /proc/self/statm";
    }
    const size_t used = pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + headroom, used + headroom};
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        return std::string("setrlimit: ") + std::strerror(errno);
    }
    return {};
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}
