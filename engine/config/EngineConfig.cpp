/*
 * Checks the caller's configuration record and copies it into the engine's own members, ending
 * with std::runtime_error at the first value it refuses. The mode is settled first because later
 * steps depend on it: the adapter name is looked up for passive monitoring alone, and the domain
 * fields are taken just for the modes that join the domain. The output flags are then turned into
 * the option word, and VerifyConfiguration runs last, on the stored members. Fields that a mode
 * skips keep the value they had before.
 */
#include "config/EngineConfig.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "config/NetworkAdapterList.h"

using Zendrix::EngineOperationMode;

namespace {

// Indexed by the numeric value of the mode, so the order must follow the enumeration. The array's
// size is also the upper bound of the mode check, so a new mode needs its name here before it is
// accepted.
constexpr std::array<std::string_view, 6> kModeNames{"ACTIVE_STATIC_MONITORING",   "ACTIVE_DYNAMIC_MONITORING",
                                                     "PASSIVE_DYNAMIC_MONITORING", "RECORD_DISSECTION",
                                                     "MESSAGE_INJECTION",          "TYPE_INTROSPECTION"};

// Decides whether the domain id and participant name of the record are checked and copied; for the
// other modes an out-of-range domainId goes unnoticed.
bool JoinsTheDomain(EngineOperationMode mode) {
    return mode == EngineOperationMode::ACTIVE_STATIC_MONITORING ||
           mode == EngineOperationMode::ACTIVE_DYNAMIC_MONITORING || mode == EngineOperationMode::MESSAGE_INJECTION;
}

// Each name is followed by a comma and a space, the last one too; an empty list gives an empty
// text.
std::string AdapterNamesText(const std::vector<std::string>& adapters) {
    std::string text;
    for (const std::string& adapter : adapters) {
        text += adapter + ", ";
    }
    return text;
}

} // namespace

void EngineConfig::InitializeAndVerifyConfiguration(const Zendrix::EngineConfiguration& engineConfiguration) {
    namespace fs = std::filesystem;

    // A mode outside the enumeration (a cast integer, a Python int) would leave the engine without a kind.
    const auto modeValue = static_cast<uint32_t>(engineConfiguration.engineOperationMode);
    // The unsigned value lets one comparison refuse both ends: -1 becomes 4294967295, which is not
    // below 6. The message casts it back, so the caller reads -1 again.
    if (modeValue >= kModeNames.size()) {
        throw std::runtime_error("engineConfiguration.engineOperationMode is not valid - " +
                                 std::to_string(static_cast<int32_t>(modeValue)) +
                                 ". Valid values are 0 (ACTIVE_STATIC_MONITORING) to 5 (TYPE_INTROSPECTION)");
    }
    m_engineOperationMode = engineConfiguration.engineOperationMode;
    m_engineOperationModeName = kModeNames[modeValue];

    const uint64_t threadPoolSize = engineConfiguration.threadPoolSize;
    // Unsigned subtraction folds two checks into one: 0 wraps to the largest 64-bit value and is
    // refused, 1 gives 0 and passes, 2147483647 gives 2147483646 and passes.
    if (threadPoolSize - 1 > 2147483646u) {
        throw std::runtime_error("engineConfiguration.threadPoolSize is not in range [1,INT32_MAX] - " +
                                 std::to_string(threadPoolSize));
    }
    // 1024 is still accepted, 1025 is the first size refused here.
    if (threadPoolSize > MAX_THREAD_POOL_SIZE) {
        throw std::runtime_error("engineConfiguration.threadPoolSize is above the maximum of " +
                                 std::to_string(MAX_THREAD_POOL_SIZE) + " threads - " + std::to_string(threadPoolSize));
    }
    m_threadPoolSize = threadPoolSize;

    if (m_engineOperationMode == EngineOperationMode::PASSIVE_DYNAMIC_MONITORING) {
        const std::vector<std::string> adapters = NetworkAdapterList::GetAvailableNetworkAdaptersList();
        bool known = false;
        // The name must equal a listed adapter exactly. With no adapters listed, every name is
        // refused.
        for (const std::string& adapter : adapters) {
            known = known || adapter == engineConfiguration.monitoredInterfaceName;
        }
        if (!known) {
            throw std::runtime_error("Provided monitoredInterfaceName doesn't exists. Possible values are - " +
                                     AdapterNamesText(adapters));
        }
        m_monitoredInterfaceName = engineConfiguration.monitoredInterfaceName;
    }

    if (JoinsTheDomain(m_engineOperationMode)) {
        // -1 stands for the domain of the participant definition.
        const int64_t domainId = engineConfiguration.domainId;
        // Adding 1 in unsigned arithmetic admits -1 to 255 with one comparison: -1 gives 0, 255
        // gives 256, while 256 gives 257 and -2 wraps to the largest value.
        if (static_cast<uint64_t>(domainId) + 1 > 256u) {
            throw std::runtime_error("engineConfiguration.domainId is not in range [0, 255]");
        }
        m_domainId = static_cast<int32_t>(domainId);
        m_domainParticipantName = engineConfiguration.domainParticipantName;
    }

    m_enableJsonOutput = engineConfiguration.enableJsonOutput;
    m_jsonFieldsOrderingFormat = engineConfiguration.jsonFieldsOrderingFormat;
    m_enableMapOutput = engineConfiguration.enableMapOutput;
    m_enableQuarnOutput = engineConfiguration.enableQuarnOutput;
    m_parseROS2Constants = engineConfiguration.parseROS2Constants;
    m_enableCSVOutput = engineConfiguration.enableCSVOutput;

    // Checked whether or not CSV output is asked for.
    m_CSVOutputPath = engineConfiguration.CSVOutputPath.empty() ? fs::current_path()
                                                                : fs::path(engineConfiguration.CSVOutputPath);
    // With an error code the test does not throw; a path that cannot be examined counts as no
    // directory and gets the same refusal.
    std::error_code error;
    if (!fs::is_directory(m_CSVOutputPath, error)) {
        throw std::runtime_error("provided engineConfiguration.CSVOutputPath doesn't exist - " +
                                 m_CSVOutputPath.string());
    }

    // Rebuilt from the record, so that validating again (a retried Init) does not repeat the paths.
    m_ddsConfigurationFilesPath.clear();
    if (engineConfiguration.ddsConfigurationFilesPath.empty()) {
        m_ddsConfigurationFilesPath.push_back(fs::current_path());
    } else {
        m_ddsConfigurationFilesPath.assign(engineConfiguration.ddsConfigurationFilesPath.begin(),
                                           engineConfiguration.ddsConfigurationFilesPath.end());
    }

    m_byteArrayOutputFormat = engineConfiguration.byteArrayOutputFormat;
    m_booleanOutputFormat = engineConfiguration.booleanOutputFormat;
    m_charArrayOutputFormat = engineConfiguration.charArrayOutputFormat;
    m_enumOutputFormat = engineConfiguration.enumOutputFormat;

    // The fixed-layout buffer and the CSV row cannot hold types of unbounded size, which the engine always meets.
    if (m_enableQuarnOutput) {
        throw std::runtime_error("Quarn output is disabled for unbounded types. Use JSON or MAP output instead");
    }
    if (m_enableCSVOutput) {
        throw std::runtime_error("CSV output is disabled for unbounded types. Use JSON or MAP output instead");
    }

    m_sampleKindMask = 3;
    // Map output alone gives 4, JSON alone 8, both 12. The other two bits are never set here, as
    // those outputs were refused above.
    uint64_t options = 0;
    if (m_enableMapOutput) {
        options |= DissectionBitMap::FLAT_MAP;
    }
    if (m_enableJsonOutput) {
        options |= DissectionBitMap::JSON_OBJECT;
    }
    m_dissectionBitMap = DissectionBitMap(options);

    VerifyConfiguration();
}

void EngineConfig::VerifyConfiguration() const {
    // Relies on the order of the enumeration: values 0 to 3 need an output, while 4 and 5
    // (injection and introspection) pass with none.
    const bool monitors = static_cast<uint32_t>(m_engineOperationMode) <=
                          static_cast<uint32_t>(EngineOperationMode::RECORD_DISSECTION);
    if (monitors && !m_enableJsonOutput && !m_enableMapOutput && !m_enableQuarnOutput) {
        throw std::runtime_error("Non of the engine's outputs are enabled. Enable Json/Map/Quarn output.");
    }
}
