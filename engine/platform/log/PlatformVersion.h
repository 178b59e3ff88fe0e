#pragma once
#include <string>

namespace platform {

// Product version text of the platform layer and of the DDS transport beneath it.
std::string ProductVersion();

} // namespace platform
