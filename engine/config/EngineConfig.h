#pragma once
// Layer config (engine/config, zendrix_config): the engine-configuration file, the checked engine configuration,
// DDS-XML validation and mapping, type-file metadata and the internal types. Uses the helpers, the log, the
// platform and the public headers; it knows the type processors of the model only by name.
// Naming: class data members `m_x`, the configuration's kept sets included (`m_typeNames`); the fields of the mapped
// DDS-XML records (`DomainInfo`) bare lower camel case. GUIDs are no concern here: endpoint records leave theirs empty.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EngineConfiguration.h"
#include "config/DissectionBitMap.h"

class EngineDDSConfig;
class TypeProcessor;

// An engine's own, checked copy of its EngineConfiguration, with what the engine derives from it (the output option
// word, the sample-kind mask). Filled once by InitializeAndVerifyConfiguration during Init; afterwards shared by
// every part of the engine and only read, without a lock.
class EngineConfig {
public:
    // Copies and checks the record; throws std::runtime_error with the reason of the first refusal. A failed
    // validation may leave fields changed; validating again overwrites them.
    void InitializeAndVerifyConfiguration(const Zendrix::EngineConfiguration& engineConfiguration);

    // Refuses a monitoring engine (modes ACTIVE_STATIC_MONITORING to RECORD_DISSECTION) with no output enabled.
    void VerifyConfiguration() const;

    // More workers than this do not make an engine faster, and asking the system for millions of threads only ends
    // in a failure after minutes; larger pool sizes are refused.
    static constexpr uint64_t MAX_THREAD_POOL_SIZE = 1024;

    uint64_t m_threadPoolSize = 0;
    Zendrix::EngineOperationMode m_engineOperationMode = Zendrix::EngineOperationMode::ACTIVE_DYNAMIC_MONITORING;
    std::string m_engineOperationModeName;
    std::string m_monitoredInterfaceName;
    int32_t m_domainId = -1; // -1: the domain the participant definition names
    std::string m_domainParticipantName; // empty: the first participant of the participant definition
    bool m_enableJsonOutput = false;
    Zendrix::JsonFieldsOrderingFormat m_jsonFieldsOrderingFormat =
        Zendrix::JsonFieldsOrderingFormat::TYPE_BASED_ORDERING;
    bool m_enableMapOutput = false;
    bool m_enableCSVOutput = false; // never true after a successful validation
    std::filesystem::path m_CSVOutputPath;
    bool m_enableQuarnOutput = false; // never true after a successful validation
    Zendrix::ByteArrayFormat m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::ELEMENT;
    Zendrix::BooleanFormat m_booleanOutputFormat = Zendrix::BooleanFormat::NUMERIC;
    Zendrix::CharArrayFormat m_charArrayOutputFormat = Zendrix::CharArrayFormat::BYTE;
    Zendrix::EnumFormat m_enumOutputFormat = Zendrix::EnumFormat::VALUE;
    std::vector<std::filesystem::path> m_ddsConfigurationFilesPath;
    bool m_parseROS2Constants = false;
    DissectionBitMap m_dissectionBitMap;
    // Bit 1 admits samples with valid data, bit 2 samples without (dispose, unregister).
    uint64_t m_sampleKindMask = 0;
    // The DDS side, set up by the engine after validation: its DDS-XML world, the type processors of the three
    // metadata types, and the sum of their total sizes, which every later type processor adds to its own.
    std::shared_ptr<EngineDDSConfig> m_engineDDSConfig;
    std::shared_ptr<TypeProcessor> m_sampleInfoTypeProcessor;
    std::shared_ptr<TypeProcessor> m_commonMetadataTypeProcessor;
    std::shared_ptr<TypeProcessor> m_passiveMetadataTypeProcessor;
    uint32_t m_metadataBlockSize = 0;
};
