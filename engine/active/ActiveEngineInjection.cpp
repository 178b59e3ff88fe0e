// MESSAGE_INJECTION: the writer and type-processor registries filled during Init, and InjectMessage.
#include <exception>
#include <map>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "active/ActiveEngine.h"
#include "active/ActiveEngineDB.h"
#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/Logger.h"
#include "dissection/DynamicDataInjector.h"

namespace {

// The configured writers by full name, the name InjectMessage receives.
std::map<std::string, Zendrix::WriterInfo> WritersByFullName(const DomainInfo& domainInfo) {
    std::map<std::string, Zendrix::WriterInfo> writers;
    for (const auto& [name, info] : domainInfo.dataWriters) {
        writers.emplace(info.entityFullName, info);
    }
    return writers;
}

// The writers InjectMessage accepts, as its error lists them.
std::string WriterNameList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text.empty() ? "the participant definition has no writer" : "one of " + text;
}

} // namespace

void ActiveEngine::ExtractDataWritersFromConfig() {
    ZLOG_DEBUG << "ExtractDataWritersFromConfig";
    const EngineDDSConfig& ddsConfig = *m_engineConfig->m_engineDDSConfig;
    const std::string& definitionPath = ddsConfig.m_domainInfo->participantFilePath;
    for (const auto& [fullName, info] : WritersByFullName(*ddsConfig.m_domainInfo)) {
        try {
            const std::shared_ptr<platform::DataWriter> writer = m_participant->LookupDataWriter(fullName);
            if (!writer) {
                throw std::runtime_error("No DataWriter with Name = " + fullName +
                                         " was not found. Make sure that the XML participant definition file " +
                                         definitionPath + " is properly defined");
            }
            const std::shared_ptr<platform::Topic> topic = writer->GetTopic();
            const platform::TypePtr type = ddsConfig.ExtractDynamicType(info.typeName);
            Database().InsertNewWriterRecord(info.topicName, info.typeName, fullName, type, topic, writer);
        } catch (const std::exception& error) {
            throw std::runtime_error("No DataWriter with name = " + fullName +
                                     " was not found. Make sure that the XML participant definition file " +
                                     definitionPath + " is properly defined. Error = " + error.what());
        }
    }
}

void ActiveEngine::InitializeTypeDissectorsByConfig() {
    ZLOG_DEBUG << "InitializeTypeDissectorsByConfig";
    const EngineDDSConfig& ddsConfig = *m_engineConfig->m_engineDDSConfig;
    for (const auto& [fullName, info] : WritersByFullName(*ddsConfig.m_domainInfo)) {
        const platform::TypePtr type = ddsConfig.ExtractDynamicType(info.typeName);
        try {
            Database().InsertTypeProcessor(std::make_shared<TypeProcessor>(info.typeName, type, m_engineConfig));
        } catch (const std::exception& error) {
            throw std::runtime_error("Error creating  typeProcessor to type - " + info.typeName +
                                     ". Error = " + error.what());
        }
    }
}

void ActiveEngine::InjectMessage(const std::string& dataWriterName, const OrderedJson& sample, bool /*blocking*/,
                                 bool validateUnusedFields) {
    ZLOG_DEBUG << "InjectMessage" << " on :" << dataWriterName;
    const std::shared_lock injections(m_injectionMutex);
    if (m_shuttingDown) {
        throw std::runtime_error("Cannot inject on " + dataWriterName + ": the engine is shutting down");
    }
    ActiveEngineDB& database = Database();
    const std::shared_ptr<platform::DataWriter> writer = database.GetWriterByWriterName(dataWriterName);
    if (!writer) {
        throw std::runtime_error("No DataWriter with Name = " + dataWriterName +
                                 " was not found. Make sure that the XML participant definition file " +
                                 m_engineConfig->m_engineDDSConfig->m_domainInfo->participantFilePath +
                                 " is properly define. InjectMessage takes a writer's full name "
                                 "(publisher::writer): " +
                                 WriterNameList(database.WriterNames()));
    }
    const std::string& registeredTypeName = writer->RegisteredTypeName();
    const std::shared_ptr<TypeProcessor> typeProcessor = database.GetTypeProcessorByTypeName(registeredTypeName);
    if (!typeProcessor) {
        throw std::runtime_error("No type with name = " + registeredTypeName + " was found for the matching DW - " +
                                 dataWriterName +
                                 ". Make sure the required  XML types are in the engine's TypeFiles folder");
    }

    platform::DynamicData data(typeProcessor->dynamicType);
    try {
        const DynamicDataInjector injector(data, sample, &typeProcessor->columns, m_engineConfig,
                                           validateUnusedFields);
    } catch (const std::exception& error) {
        throw std::runtime_error("Error dissecting user input to DDS message on " + dataWriterName + ". Error - " +
                                 error.what());
    }
    try {
        writer->Write(data);
        ZLOG_TRACE << "Message successfully injected";
    } catch (const std::exception& error) {
        throw std::runtime_error("Error writing sample with " + dataWriterName + ". Error - " + error.what());
    }
}
