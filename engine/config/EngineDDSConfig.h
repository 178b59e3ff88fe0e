#pragma once
#include <map>
#include <string>

#include "config/DDSXmlMetadata.h"
#include "config/EnumeratorDDSXmlMetadata.h"

// One engine's view of its DDS-XML world: the metadata collected from the type files.
class EngineDDSConfig {
public:
    std::map<std::string, DDSXmlMetadata> TypeFilesMetadataMap;
    std::map<std::string, EnumeratorDDSXmlMetadata> EnumsMetadataMap;
    std::map<std::string, std::string> m_ddsUnionCommentsMap;
};
