#pragma once
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineConfiguration.h"
#include "FactoryConfiguration.h"
#include "config/DDSXmlMetadata.h"
#include "config/DomainInfo.h"

class EngineDDSConfig;

// The engine's readers of XML: the engine-configuration file, the validation of DDS-XML documents against the
// embedded schemas together with the checks of the QoS profile names they define, the metadata of type files and
// the mapping of a participant definition. Holds no state.
class XMLParser {
public:
    // Which schema a DDS-XML document is validated against; any value but DDS_DOCUMENT selects the type schema.
    enum DDSFileType { TYPES_DOCUMENT = 0, DDS_DOCUMENT = 1 };

    // Fills the logger configuration from the <factory> section of the file (or of the default file in the given
    // directory). Absent values keep the record's; on failure the record is left unchanged.
    static void InitFactoryConfigurationFromXML(const std::filesystem::path& configurationFilePath,
                                                Zendrix::FactoryConfiguration& factoryConfiguration);

    // Fills the engine configuration from the first <engine> section of the file; engineConfigurationName is not
    // used. Absent values keep the record's; on failure the record is left unchanged.
    static void InitEngineConfigurationFromXML(const std::filesystem::path& configurationFilePath,
                                               std::string engineConfigurationName,
                                               Zendrix::EngineConfiguration& engineConfiguration);

    // Validates a DDS-XML file: (true, {}) when valid, else (false, one "error at line N : ..." text per error).
    // Throws std::runtime_error when the file cannot be parsed. Safe to call from several threads.
    static std::pair<bool, std::vector<std::string>> ValidateDDSXml(std::string filePath, DDSFileType fileType);

    // Records every "library::profile" of the <qos_library> elements under ddsNode in qosProfileNames, refusing a
    // name already known and a base_name that is not known (a base in the same library may omit the library).
    static void ValidateQoSDefinition(const pugi::xml_node& ddsNode, std::set<std::string>& qosProfileNames);

    // Checks that every profile named in the <base_name> children of a QoS element is known.
    static void ValidateBaseNameQoS(const pugi::xml_node& qosNode, const std::set<std::string>& qosProfileNames);

    // ---- Type files ----

    // How type files are read for their metadata: comments kept, text trimmed and held by its element.
    static constexpr unsigned int TYPE_FILE_PARSE_OPTIONS =
        pugi::parse_comments | pugi::parse_trim_pcdata | pugi::parse_embed_pcdata;

    // Walks a type file (first) into the metadata maps of config, resolving <include> elements against the base
    // folder (second). Throws std::runtime_error.
    static void ExtractTypeFilesInfo(const std::pair<std::filesystem::path, std::filesystem::path>& fileAndBaseFolder,
                                     EngineDDSConfig* config);
    // The platform type-kind code of a DDS-XML type name ("int32" -> 0x4005); 0 for any other name.
    static int32_t ConvertTypeDefToEnumDef(const std::string& typeName);
    // Whether min <= default <= max holds for the kind (min <= max for an optional member, which must have no
    // default). Strings, wide strings and kind 0 are always valid; another kind outside the primitives throws.
    static bool CheckRangesValidity(const DDSXmlMetadata& metadata, const std::string& memberName, int32_t typeKind);

    // ---- Participant definition ----

    // Maps the participant definition file: the participant "library::participant", or the first participant of
    // the first library when the name is empty (only the first domain when the file defines no participant). With
    // a config, referenced types and QoS profiles must be loaded in it. Throws std::runtime_error.
    static DomainInfo MapDDSDomainParticipantConfiguration(std::string filePath, EngineDDSConfig* config,
                                                           std::string participantName);
    // Fills registeredTypes and topicTypes from the domain the record names.
    static DomainInfo MapDDSDomainConfiguration(const pugi::xml_document& document, DomainInfo& domainInfo,
                                                EngineDDSConfig* config);
    static void MapTypeNameToTypeDef(DomainInfo& domainInfo, const pugi::xml_node& domain, EngineDDSConfig* config);
    static void MapTopicNameToTypeDef(DomainInfo& domainInfo, const pugi::xml_node& domain, EngineDDSConfig* config);
    // Fills dataWriters and dataReaders from the publishers and subscribers of the participant element.
    static void MapDDSEndpoints(DomainInfo& domainInfo, const pugi::xml_node& participant, EngineDDSConfig* config);
};
