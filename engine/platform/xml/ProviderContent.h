#pragma once
// Everything one set of provider parameters loads: the documents and what they define. Built whole or not at
// all, then only read.
#include "platform/xml/DocumentSet.h"
#include "platform/xml/DomainLibraries.h"
#include "platform/xml/ParticipantLibraries.h"
#include "platform/xml/ProviderParams.h"
#include "platform/xml/QosProfileLibrary.h"
#include "platform/xml/TypeLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ProviderContent {
    ProviderParams params;
    DocumentSet documents;
    TypeLibrary types;
    QosProfileLibrary profiles;
    DomainLibraries domains;
    ParticipantLibraries participants;
    std::vector<std::string> notes; // what was read but not modelled, for the debug log

    // Throws std::runtime_error (XmlError when a document is at fault) on the first problem.
    static std::shared_ptr<const ProviderContent> Load(const ProviderParams& params);
};

} // namespace platform
