#include "platform/log/PlatformVersion.h"

#include <fastrtps/config.h>

namespace platform {

std::string ProductVersion() {
    return std::string("Zendrix DDS platform 1.0.0 on Fast DDS ") + FASTRTPS_VERSION_STR;
}

} // namespace platform
