#include "support/ProcessStatus.h"

#include <cstdlib>
#include <fstream>
#include <string>

uint64_t ProcessStatusValue(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtoull(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return 0;
}
