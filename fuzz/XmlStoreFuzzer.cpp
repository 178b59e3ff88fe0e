// Feeds arbitrary bytes to the DDS-XML document store as an in-memory document: every outcome must be a loaded
// store or a std::exception, never a crash, a hang or unbounded memory.
#include "platform/xml/QosProvider.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::QosProvider provider;
    try {
        provider.SetProviderParams({{std::string(reinterpret_cast<const char*>(data), size)}, {}});
        for (const std::string& participant : provider.ParticipantNames()) {
            (void)provider.CreateParticipantConfig(participant);
        }
        (void)provider.DataReaderQos();
    } catch (const std::exception&) {
        // Refused input is the expected outcome for most mutations.
    }
    return 0;
}
