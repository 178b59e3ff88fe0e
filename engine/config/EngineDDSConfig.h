#pragma once
// One engine's view of its DDS-XML world: the user's type files and <dds> files loaded into a document store,
// the metadata the engine reads from the type files for itself, the known QoS profile names, the one participant
// definition, and a second store holding the engine's internal types.
//
// Filled once by Init (and InitInternalTypes) on the thread that initialises the engine, then only read.
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineEnumerations.h"
#include "TypeInfo.h"
#include "config/DDSXmlMetadata.h"
#include "config/DomainInfo.h"
#include "config/EnumeratorDDSXmlMetadata.h"
#include "platform/types/DynamicType.h"
#include "platform/xml/QosProvider.h"

class EngineDDSConfig {
public:
    EngineDDSConfig(Zendrix::EngineOperationMode operationMode,
                    const std::vector<std::filesystem::path>& ddsConfigurationPaths, int32_t domainId,
                    const std::string& participantName, bool parseROS2Constants);
    ~EngineDDSConfig();
    EngineDDSConfig(const EngineDDSConfig&) = delete;
    EngineDDSConfig& operator=(const EngineDDSConfig&) = delete;

    // Loads every configured file and folder. Throws std::runtime_error for a bad configured path or store set-up,
    // and for a file that fails ("Error processing " + the file + ". error: " + the reason).
    void Init();
    // Loads one DDS-XML file: a <types> file is walked and queued for the store, a <dds> file is added to it.
    // A file met while walking a folder (foundInFolder) is skipped with a log line when it is not well-formed XML
    // or not a DDS-XML document; a file named on its own or included fails instead.
    void AddDDSConfigFile(std::filesystem::path filePath, bool foundInFolder = false);
    // Replaces the user store by one that loads every accepted type file and <dds> file.
    void LoadDDSTypeFilesToQosProvider();
    // Loads the engine's internal types into their own store.
    void InitInternalTypes();
    // The named type: the discovery and metadata types from the internal store, every other from the user store.
    platform::TypePtr ExtractDynamicType(std::string typeName) const;

private:
    bool IsTypeFileAccepted(const std::filesystem::path& filePath) const;
    void AddTypesFile(const std::filesystem::path& filePath);
    // params: the store's parameters before this file; the file is added to them.
    void AddDdsFile(const std::filesystem::path& filePath, const pugi::xml_node& root,
                    platform::ProviderParams params);

    // <dds> files whose includes are being followed, so that an include leading back to one of them is refused.
    std::set<std::string> m_ddsFilesBeingAdded;

public:
    Zendrix::EngineOperationMode m_operationMode;
    bool m_parseROS2Constants;
    std::shared_ptr<platform::QosProvider> m_userQosProvider;
    std::shared_ptr<platform::QosProvider> m_internalQosProvider;
    std::string m_typeFilesIncludes; // one <include file="..."/> per accepted type file, in acceptance order
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> m_typeFiles; // (file, base folder)
    std::map<std::string, DDSXmlMetadata> TypeFilesMetadataMap;   // structs, unions, struct members
    std::map<std::string, DDSXmlMetadata> TypedefsMetadataMap;    // typedefs, enums
    std::map<std::string, std::string> ddsConstantsMap;           // constant -> value text
    std::map<std::string, EnumeratorDDSXmlMetadata> EnumsMetadataMap; // enum + "." + enumerator
    std::map<std::string, std::string> m_ddsUnionCommentsMap;     // union + "." + member or "discriminator"
    std::vector<Zendrix::TypeBasicInfo> m_typesBasicInfo;         // one per struct, in walk order
    std::shared_ptr<DomainInfo> m_domainInfo;
    bool m_participantConfigLoaded = false;
    std::set<std::string> m_typeNames;       // structs and unions of the loaded type files
    std::set<std::string> m_loadedTypeFiles; // files walked for metadata
    std::set<std::string> m_qosProfileNames; // "library::profile", the built-in ones included
    std::vector<std::filesystem::path> m_ddsConfigurationPaths;
    int32_t m_domainId;
    std::string m_participantName;
};
