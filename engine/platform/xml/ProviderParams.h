#pragma once
// What a QosProvider loads: in-memory DDS-XML documents and DDS-XML files, each with everything it includes.
#include <string>
#include <vector>

namespace platform {

struct ProviderParams {
    std::vector<std::string> stringProfiles; // whole documents (<dds> or <types> roots)
    std::vector<std::string> urlProfiles;    // file paths, optionally written as "file://path"

    bool operator==(const ProviderParams&) const = default;
};

} // namespace platform
