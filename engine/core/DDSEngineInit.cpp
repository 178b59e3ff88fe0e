// The engine base's DDS set-up, run by the concrete engine's Init before it builds anything that reads types.
#include <exception>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "config/MetadataTypeProcessors.h"
#include "core/DDSEngine.h"
#include "core/Logger.h"

void DDSEngine::Init() {
    try {
        EngineConfig& config = *m_engineConfig;
        config.m_engineDDSConfig = std::make_shared<EngineDDSConfig>(
            config.m_engineOperationMode, config.m_ddsConfigurationFilesPath, config.m_domainId,
            config.m_domainParticipantName, config.m_parseROS2Constants);
        config.m_engineDDSConfig->Init();
        MetadataTypeProcessors::InitConstantTypeProcessors(m_engineConfig);
    } catch (const std::exception& e) {
        ZLOG_FATAL << "Init error loading dds xml files. err : " << e.what();
        throw;
    }
}
