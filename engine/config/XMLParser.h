#pragma once
#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineConfiguration.h"
#include "FactoryConfiguration.h"

// The engine's readers of XML: the engine-configuration file, and the validation of DDS-XML documents against the
// embedded schemas together with the checks of the QoS profile names they define. Holds no state.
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
};
