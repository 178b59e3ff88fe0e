#pragma once
#include <string>

#include "ZendrixExport.h"

namespace Zendrix {

// One data writer or data reader.
class ZENDRIX_API EndpointInfo {
public:
    EndpointInfo() = default;
    EndpointInfo(const EndpointInfo& other);
    EndpointInfo(EndpointInfo&& other) = default;
    EndpointInfo& operator=(const EndpointInfo& other) = default;
    EndpointInfo& operator=(EndpointInfo&& other) = default;
    ~EndpointInfo() = default;

    std::string entityName;
    std::string parentName;
    std::string entityFullName; // parent name, "::" and entity name
    std::string topicName;
    std::string typeName;
    std::string GUID;
};

class ZENDRIX_API ReaderInfo : public EndpointInfo {};
class ZENDRIX_API WriterInfo : public EndpointInfo {};

} // namespace Zendrix
