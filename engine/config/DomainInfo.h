#pragma once
#include <map>
#include <string>

#include "EndpointInfo.h"

// The participant definition the engine works with: which participant of which domain, the type of each topic,
// and the named data writers and data readers. Maps are ordered by name.
class DomainInfo {
public:
    std::string participantName;
    std::string participantLibraryName;
    std::string domainLibraryName;
    std::string domainName;
    std::map<std::string, Zendrix::WriterInfo> dataWriters; // by the writer's own name
    std::map<std::string, Zendrix::ReaderInfo> dataReaders; // by the reader's own name
    std::map<std::string, std::string> registeredTypes;     // register_type name -> type definition name
    std::map<std::string, std::string> topicTypes;          // topic name -> type definition name
    std::string participantFilePath;                        // as the caller gave it
};
