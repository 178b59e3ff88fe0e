#pragma once
#include <cstdint>

namespace platform {

// A DDS time stamp: seconds since the epoch and nanoseconds within the second.
struct Time {
    int32_t sec = 0;
    uint32_t nanosec = 0;
    friend bool operator==(const Time&, const Time&) = default;
};

} // namespace platform
