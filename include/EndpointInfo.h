#pragma once
#include <string>

namespace Zendrix {

// One data writer or data reader.
class EndpointInfo {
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

class ReaderInfo : public EndpointInfo {};
class WriterInfo : public EndpointInfo {};

} // namespace Zendrix
