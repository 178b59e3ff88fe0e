#include "platform/xml/ProviderContent.h"

#include "platform/xml/TypeLoader.h"

namespace platform {

std::shared_ptr<const ProviderContent> ProviderContent::Load(const ProviderParams& params) {
    std::vector<std::string> notes;
    DocumentSet documents = DocumentSet::Load(params);
    TypeLibrary types = TypeLoader::Load(documents.Documents());
    QosProfileLibrary profiles = QosProfileLibrary::Load(documents.Documents(), notes);
    DomainLibraries domains = DomainLibraries::Load(documents.Documents(), notes);
    ParticipantLibraries participants = ParticipantLibraries::Load(documents.Documents(), domains, profiles);
    return std::make_shared<const ProviderContent>(ProviderContent{params, std::move(documents), std::move(types),
                                                                   std::move(profiles), std::move(domains),
                                                                   std::move(participants), std::move(notes)});
}

} // namespace platform
