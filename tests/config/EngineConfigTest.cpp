#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineConfiguration.h"
#include "config/EngineConfig.h"
#include "config/NetworkAdapterList.h"
#include "support/ScratchDirectory.h"

using namespace Zendrix;
namespace fs = std::filesystem;

namespace {

// A record every mode accepts: JSON output on.
EngineConfiguration Record(EngineOperationMode mode) {
    EngineConfiguration record;
    record.engineOperationMode = mode;
    record.enableJsonOutput = true;
    return record;
}

std::string RefusalOf(const EngineConfiguration& record) {
    EngineConfig config;
    try {
        config.InitializeAndVerifyConfiguration(record);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "accepted";
}

const EngineOperationMode kAllModes[] = {
    EngineOperationMode::ACTIVE_STATIC_MONITORING, EngineOperationMode::ACTIVE_DYNAMIC_MONITORING,
    EngineOperationMode::PASSIVE_DYNAMIC_MONITORING, EngineOperationMode::RECORD_DISSECTION,
    EngineOperationMode::MESSAGE_INJECTION, EngineOperationMode::TYPE_INTROSPECTION};

} // namespace

TEST(EngineConfig, NewConfigurationHoldsTheDefaults) {
    const EngineConfig config;
    EXPECT_EQ(config.m_engineOperationMode, EngineOperationMode::ACTIVE_DYNAMIC_MONITORING);
    EXPECT_EQ(config.m_domainId, -1);
    EXPECT_TRUE(config.m_engineOperationModeName.empty() && config.m_domainParticipantName.empty());
    EXPECT_EQ(config.m_booleanOutputFormat, BooleanFormat::NUMERIC);
    EXPECT_EQ(config.m_charArrayOutputFormat, CharArrayFormat::BYTE);
    EXPECT_EQ(config.m_byteArrayOutputFormat, ByteArrayFormat::ELEMENT);
    EXPECT_EQ(config.m_enumOutputFormat, EnumFormat::VALUE);
    EXPECT_EQ(config.m_dissectionBitMap.Options(), 0u);
    EXPECT_EQ(config.m_sampleKindMask, 0u);
    EXPECT_TRUE(config.m_ddsConfigurationFilesPath.empty());
}

TEST(EngineConfig, RecordIsCopiedWithTheModeName) {
    EngineConfiguration record = Record(EngineOperationMode::MESSAGE_INJECTION);
    record.threadPoolSize = 6;
    record.domainId = 12;
    record.domainParticipantName = "FleetParticipants::Monitor";
    record.jsonFieldsOrderingFormat = JsonFieldsOrderingFormat::STANDARDIZED_UNORDERED;
    record.booleanOutputFormat = BooleanFormat::STRING;
    record.charArrayOutputFormat = CharArrayFormat::STRING;
    record.byteArrayOutputFormat = ByteArrayFormat::BUFFER;
    record.enumOutputFormat = EnumFormat::VALUE_AND_NAME;
    record.parseROS2Constants = true;
    record.ddsConfigurationFilesPath = {"/opt/fleet/types.xml", "qos/"};

    EngineConfig config;
    config.InitializeAndVerifyConfiguration(record);
    EXPECT_EQ(config.m_engineOperationModeName, "MESSAGE_INJECTION");
    EXPECT_EQ(config.m_threadPoolSize, 6u);
    EXPECT_EQ(config.m_domainId, 12);
    EXPECT_EQ(config.m_domainParticipantName, "FleetParticipants::Monitor");
    EXPECT_EQ(config.m_jsonFieldsOrderingFormat, JsonFieldsOrderingFormat::STANDARDIZED_UNORDERED);
    EXPECT_EQ(config.m_booleanOutputFormat, BooleanFormat::STRING);
    EXPECT_EQ(config.m_charArrayOutputFormat, CharArrayFormat::STRING);
    EXPECT_EQ(config.m_byteArrayOutputFormat, ByteArrayFormat::BUFFER);
    EXPECT_EQ(config.m_enumOutputFormat, EnumFormat::VALUE_AND_NAME);
    EXPECT_TRUE(config.m_parseROS2Constants);
    EXPECT_EQ(config.m_ddsConfigurationFilesPath,
              (std::vector<fs::path>{"/opt/fleet/types.xml", "qos/"}));
    EXPECT_EQ(config.m_CSVOutputPath, fs::current_path());

    const char* names[] = {"ACTIVE_STATIC_MONITORING", "ACTIVE_DYNAMIC_MONITORING", "PASSIVE_DYNAMIC_MONITORING",
                           "RECORD_DISSECTION", "MESSAGE_INJECTION", "TYPE_INTROSPECTION"};
    for (size_t i = 0; i < std::size(kAllModes); ++i) {
        EngineConfiguration modeRecord = Record(kAllModes[i]);
        if (kAllModes[i] == EngineOperationMode::PASSIVE_DYNAMIC_MONITORING) {
            const std::vector<std::string> adapters = NetworkAdapterList::GetAvailableNetworkAdaptersList();
            if (adapters.empty()) {
                continue;
            }
            modeRecord.monitoredInterfaceName = adapters.front();
        }
        EngineConfig modeConfig;
        modeConfig.InitializeAndVerifyConfiguration(modeRecord);
        EXPECT_EQ(modeConfig.m_engineOperationModeName, names[i]);
    }
}

TEST(EngineConfig, RefusalsNameTheirReason) {
    struct Case {
        const char* situation;
        std::function<void(EngineConfiguration&)> change;
        std::string expected;
    };
    const Case cases[] = {
        {"no worker thread", [](EngineConfiguration& r) { r.threadPoolSize = 0; },
         "engineConfiguration.threadPoolSize is not in range [1,INT32_MAX] - 0"},
        {"more threads than INT32_MAX", [](EngineConfiguration& r) { r.threadPoolSize = 2147483648u; },
         "engineConfiguration.threadPoolSize is not in range [1,INT32_MAX] - 2147483648"},
        {"more threads than the maximum", [](EngineConfiguration& r) { r.threadPoolSize = 1025; },
         "engineConfiguration.threadPoolSize is above the maximum of 1024 threads - 1025"},
        {"a billion threads", [](EngineConfiguration& r) { r.threadPoolSize = 1000000000; },
         "engineConfiguration.threadPoolSize is above the maximum of 1024 threads - 1000000000"},
        {"INT32_MAX threads", [](EngineConfiguration& r) { r.threadPoolSize = 2147483647u; },
         "engineConfiguration.threadPoolSize is above the maximum of 1024 threads - 2147483647"},
        {"domain 256", [](EngineConfiguration& r) { r.domainId = 256; },
         "engineConfiguration.domainId is not in range [0, 255]"},
        {"domain -2", [](EngineConfiguration& r) { r.domainId = -2; },
         "engineConfiguration.domainId is not in range [0, 255]"},
        {"CSV output", [](EngineConfiguration& r) { r.enableCSVOutput = true; },
         "CSV output is disabled for unbounded types. Use JSON or MAP output instead"},
        {"CSV and fixed-layout output",
         [](EngineConfiguration& r) {
             r.enableCSVOutput = true;
             r.enableQuarnOutput = true;
         },
         "Quarn output is disabled for unbounded types. Use JSON or MAP output instead"},
        {"no output", [](EngineConfiguration& r) { r.enableJsonOutput = false; },
         "Non of the engine's outputs are enabled. Enable Json/Map/Quarn output."},
        {"mode 6", [](EngineConfiguration& r) { r.engineOperationMode = static_cast<EngineOperationMode>(6); },
         "engineConfiguration.engineOperationMode is not valid - 6. Valid values are 0 (ACTIVE_STATIC_MONITORING) "
         "to 5 (TYPE_INTROSPECTION)"},
        {"mode -1", [](EngineConfiguration& r) { r.engineOperationMode = static_cast<EngineOperationMode>(-1); },
         "engineConfiguration.engineOperationMode is not valid - -1. Valid values are 0 (ACTIVE_STATIC_MONITORING) "
         "to 5 (TYPE_INTROSPECTION)"},
        {"CSV folder that is a file",
         [](EngineConfiguration& r) { r.CSVOutputPath = ZENDRIX_TEST_DATA_DIR "/config/Zendrix_Orvanta_Config.xml"; },
         "provided engineConfiguration.CSVOutputPath doesn't exist - " ZENDRIX_TEST_DATA_DIR
         "/config/Zendrix_Orvanta_Config.xml"},
        {"CSV folder that does not exist", [](EngineConfiguration& r) { r.CSVOutputPath = "/no/such/folder"; },
         "provided engineConfiguration.CSVOutputPath doesn't exist - /no/such/folder"},
    };
    for (const Case& c : cases) {
        EngineConfiguration record = Record(EngineOperationMode::ACTIVE_STATIC_MONITORING);
        c.change(record);
        EXPECT_EQ(RefusalOf(record), c.expected) << c.situation;
    }
}

TEST(EngineConfig, ChecksRunOnlyInTheModesTheyConcern) {
    for (EngineOperationMode mode : {EngineOperationMode::ACTIVE_STATIC_MONITORING,
                                     EngineOperationMode::ACTIVE_DYNAMIC_MONITORING,
                                     EngineOperationMode::MESSAGE_INJECTION}) {
        EngineConfiguration record = Record(mode);
        record.domainId = -1;
        EXPECT_EQ(RefusalOf(record), "accepted") << "domain -1 is the participant definition's";
        record.domainId = 255;
        EXPECT_EQ(RefusalOf(record), "accepted");
    }

    EngineConfiguration record = Record(EngineOperationMode::RECORD_DISSECTION);
    record.domainId = 1000;
    record.domainParticipantName = "L::P";
    record.monitoredInterfaceName = "no-such-adapter";
    EngineConfig config;
    config.InitializeAndVerifyConfiguration(record);
    EXPECT_EQ(config.m_domainId, -1);
    EXPECT_EQ(config.m_domainParticipantName, "");
    EXPECT_EQ(config.m_monitoredInterfaceName, "");

    EngineConfiguration pool = Record(EngineOperationMode::TYPE_INTROSPECTION);
    pool.threadPoolSize = EngineConfig::MAX_THREAD_POOL_SIZE;
    EXPECT_EQ(RefusalOf(pool), "accepted");
}

TEST(EngineConfig, OutputOptionWordFollowsTheSwitches) {
    struct Case {
        bool json;
        bool map;
        uint64_t word;
    };
    for (const Case& c : {Case{true, true, 12}, Case{false, true, 4}, Case{true, false, 8}, Case{false, false, 0}}) {
        EngineConfiguration record = Record(EngineOperationMode::TYPE_INTROSPECTION);
        record.enableJsonOutput = c.json;
        record.enableMapOutput = c.map;
        EngineConfig config;
        config.InitializeAndVerifyConfiguration(record);
        EXPECT_EQ(config.m_dissectionBitMap.Options(), c.word);
        EXPECT_EQ(config.m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::JSON_OBJECT), c.json);
        EXPECT_EQ(config.m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::FLAT_MAP), c.map);
        EXPECT_FALSE(config.m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::QUARN_BUFFER));
        EXPECT_FALSE(config.m_dissectionBitMap.TestDissectionOptions(DissectionBitMap::CSV_ROW));
        EXPECT_EQ(config.m_sampleKindMask, 3u);
    }
}

TEST(EngineConfig, OnlyMonitoringModesNeedAnOutput) {
    for (EngineOperationMode mode : kAllModes) {
        if (mode == EngineOperationMode::PASSIVE_DYNAMIC_MONITORING) {
            continue; // needs an adapter; the check is the same as in the other monitoring modes
        }
        EngineConfiguration record = Record(mode);
        record.enableJsonOutput = false;
        const bool needsOutput = static_cast<int>(mode) <= 3;
        EXPECT_EQ(RefusalOf(record), needsOutput ? "Non of the engine's outputs are enabled. Enable Json/Map/Quarn "
                                                   "output."
                                                 : "accepted")
            << static_cast<int>(mode);
    }
}

TEST(EngineConfig, MonitoredAdapterMustBeOneOfTheHost) {
    const std::vector<std::string> adapters = NetworkAdapterList::GetAvailableNetworkAdaptersList();
    if (adapters.empty()) {
        GTEST_SKIP() << "the capture library lists no adapter on this host";
    }
    EngineConfiguration record = Record(EngineOperationMode::PASSIVE_DYNAMIC_MONITORING);
    record.monitoredInterfaceName = adapters.back();
    record.domainId = 1000; // not checked in this mode
    EngineConfig config;
    config.InitializeAndVerifyConfiguration(record);
    EXPECT_EQ(config.m_monitoredInterfaceName, adapters.back());
    EXPECT_EQ(config.m_domainId, -1);

    std::string listed;
    for (const std::string& adapter : adapters) {
        listed += adapter + ", ";
    }
    std::string upper = adapters.back();
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const std::string& name : {upper, std::string("no-such-adapter"), std::string()}) {
        record.monitoredInterfaceName = name;
        EXPECT_EQ(RefusalOf(record), "Provided monitoredInterfaceName doesn't exists. Possible values are - " + listed)
            << name;
    }
}

TEST(EngineConfig, EmptyDDSPathListMeansTheWorkingDirectory) {
    ScratchDirectory scratch;
    scratch.EnterAsWorkingDirectory();
    EngineConfig config;
    config.InitializeAndVerifyConfiguration(Record(EngineOperationMode::TYPE_INTROSPECTION));
    EXPECT_EQ(config.m_ddsConfigurationFilesPath, std::vector<fs::path>{fs::current_path()});
    EXPECT_EQ(config.m_CSVOutputPath, fs::current_path());
}

// Init may be retried on the same configuration object after a failure.
TEST(EngineConfig, ValidatingAgainStartsFromTheRecordsPaths) {
    EngineConfiguration record = Record(EngineOperationMode::RECORD_DISSECTION);
    record.ddsConfigurationFilesPath = {"types.xml", "participant.xml"};
    record.enableCSVOutput = true;

    EngineConfig config;
    EXPECT_THROW(config.InitializeAndVerifyConfiguration(record), std::runtime_error);
    record.enableCSVOutput = false;
    config.InitializeAndVerifyConfiguration(record);
    config.InitializeAndVerifyConfiguration(record);
    EXPECT_EQ(config.m_ddsConfigurationFilesPath, (std::vector<fs::path>{"types.xml", "participant.xml"}));
}

TEST(NetworkAdapterList, NamesAreSortedAndUnique) {
    const std::vector<std::string> adapters = NetworkAdapterList::GetAvailableNetworkAdaptersList();
    EXPECT_TRUE(std::is_sorted(adapters.begin(), adapters.end()));
    EXPECT_EQ(std::adjacent_find(adapters.begin(), adapters.end()), adapters.end());
    if (!adapters.empty()) {
        EXPECT_NE(std::find(adapters.begin(), adapters.end(), "lo"), adapters.end())
            << "a Linux host always has the loopback adapter";
    }
}
