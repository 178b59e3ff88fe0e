#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "EngineEnumerations.h"
#include "ZendrixExport.h"

namespace Zendrix {

// Settings of one engine, as the host gives them; the engine checks them in Init.
class ZENDRIX_API EngineConfiguration {
public:
    EngineConfiguration() = default;
    ~EngineConfiguration() = default;

    EngineOperationMode engineOperationMode = EngineOperationMode::ACTIVE_DYNAMIC_MONITORING;
    uint64_t threadPoolSize = 1;
    std::vector<std::string> ddsConfigurationFilesPath;
    std::string monitoredInterfaceName;
    int64_t domainId = -1; // -1: the domain of the participant definition
    std::string domainParticipantName; // empty: the first participant defined
    bool enableJsonOutput = false;
    JsonFieldsOrderingFormat jsonFieldsOrderingFormat = JsonFieldsOrderingFormat::TYPE_BASED_ORDERING;
    bool enableMapOutput = false;
    bool enableCSVOutput = false;
    std::string CSVOutputPath;
    bool enableQuarnOutput = false;
    BooleanFormat booleanOutputFormat = BooleanFormat::NUMERIC;
    CharArrayFormat charArrayOutputFormat = CharArrayFormat::BYTE;
    ByteArrayFormat byteArrayOutputFormat = ByteArrayFormat::ELEMENT;
    EnumFormat enumOutputFormat = EnumFormat::VALUE;
    bool parseROS2Constants = false;
};

} // namespace Zendrix
