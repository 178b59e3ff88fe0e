#pragma once
#include <cstdint>
#include <string_view>

// A number of this process's /proc/self/status, by its field with the colon ("VmRSS:", "VmHWM:", "Threads:"); 0 when
// the field is missing. Memory fields are in kB.
uint64_t ProcessStatusValue(std::string_view field);

// A memory field of /proc/self/status in MB.
inline double ProcessStatusMegabytes(std::string_view field) {
    return static_cast<double>(ProcessStatusValue(field)) / 1024.0;
}
