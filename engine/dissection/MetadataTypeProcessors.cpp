#include "dissection/MetadataTypeProcessors.h"

#include <array>
#include <exception>
#include <stdexcept>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/Logger.h"
#include "dissection/TypeProcessor.h"

void MetadataTypeProcessors::Build(const std::shared_ptr<EngineConfig>& self, const TypeSource& typeSource) {
    const std::array<std::pair<const char*, std::shared_ptr<TypeProcessor> EngineConfig::*>, 3> rows = {{
        {"SampleInfoStruct", &EngineConfig::m_sampleInfoTypeProcessor},
        {"CommonMetadataStruct", &EngineConfig::m_commonMetadataTypeProcessor},
        {"PassiveMetadataStruct", &EngineConfig::m_passiveMetadataTypeProcessor},
    }};
    for (const auto& [typeName, field] : rows) {
        try {
            (*self).*field = std::make_shared<TypeProcessor>(typeName, typeSource(typeName), self);
        } catch (const std::exception& error) {
            throw std::runtime_error(std::string("Error dissecting dynamic type = ") + typeName +
                                     ". Error = " + error.what());
        }
    }
    for (const auto& row : rows) {
        self->m_metadataBlockSize += ((*self).*row.second)->totalSize;
    }
}

void MetadataTypeProcessors::InitConstantTypeProcessors(const std::shared_ptr<EngineConfig>& self) {
    ZLOG_DEBUG << "InitConstantTypeProcessors";
    const std::shared_ptr<EngineDDSConfig> dds = self->m_engineDDSConfig;
    if (!dds) {
        throw std::runtime_error("InitConstantTypeProcessors needs the engine's DDS configuration");
    }
    dds->InitInternalTypes();
    Build(self, [&dds](const std::string& typeName) { return dds->ExtractDynamicType(typeName); });
}
