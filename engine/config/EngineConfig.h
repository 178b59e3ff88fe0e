#pragma once
#include <cstdint>
#include <memory>

#include "EngineEnumerations.h"
#include "config/DissectionBitMap.h"
#include "config/EngineDDSConfig.h"

class TypeProcessor;

// The engine's validated configuration and the DDS side derived from it.
class EngineConfig {
public:
    Zendrix::ByteArrayFormat m_byteArrayOutputFormat = Zendrix::ByteArrayFormat::ELEMENT;
    Zendrix::BooleanFormat m_booleanOutputFormat = Zendrix::BooleanFormat::NUMERIC;
    Zendrix::CharArrayFormat m_charArrayOutputFormat = Zendrix::CharArrayFormat::BYTE;
    Zendrix::EnumFormat m_enumOutputFormat = Zendrix::EnumFormat::VALUE;
    DissectionBitMap m_dissectionBitMap;
    std::shared_ptr<EngineDDSConfig> m_engineDDSConfig;
    std::shared_ptr<TypeProcessor> m_sampleInfoTypeProcessor;
    std::shared_ptr<TypeProcessor> m_commonMetadataTypeProcessor;
    std::shared_ptr<TypeProcessor> m_passiveMetadataTypeProcessor;
    uint32_t m_metadataBlockSize = 0;
};
