/*
 * Builds the complete content of one provider by running the loaders in dependency order over a
 * single document set. The loaders append remarks to one shared notes list, and a throw from a
 * loader leaves no partial result behind.
 */
#include "platform/xml/ProviderContent.h"

#include "platform/xml/TypeLoader.h"

#include <array>
#include <string_view>

namespace platform {
namespace {

// A new loader for another top-level section needs its element name here, or its sections are
// still noted as ignored.
constexpr std::array<std::string_view, 4> MODELLED_SECTIONS{"types", "qos_library", "domain_library",
                                                            "domain_participant_library"};

// Sections of a <dds> document this store does not model (application libraries, logging settings, ...).
void NoteUnmodelledSections(const DocumentSet& documents, std::vector<std::string>& notes) {
    for (const auto& document : documents.Documents()) {
        const pugi::xml_node root = document->Root();
        // Other roots, such as <types>, have no sections to report.
        if (std::string_view(root.name()) != "dds") {
            continue;
        }
        for (const pugi::xml_node child : root.children()) {
            // Comments and text between sections are nodes too and must not be reported.
            if (child.type() != pugi::node_element) {
                continue;
            }
            const std::string_view name = child.name();
            bool modelled = false;
            for (const std::string_view section : MODELLED_SECTIONS) modelled = modelled || section == name;
            if (!modelled) {
                notes.push_back(document->Locate(child) + ": section not modelled; ignored");
            }
        }
    }
}

} // namespace

std::shared_ptr<const ProviderContent> ProviderContent::Load(const ProviderParams& params) {
    std::vector<std::string> notes;
    DocumentSet documents = DocumentSet::Load(params);
    NoteUnmodelledSections(documents, notes);
    TypeLibrary types = TypeLoader::Load(documents.Documents());
    QosProfileLibrary profiles = QosProfileLibrary::Load(documents.Documents(), notes);
    DomainLibraries domains = DomainLibraries::Load(documents.Documents(), notes);
    // Comes last because participants are checked against the finished domains and profiles.
    ParticipantLibraries participants = ParticipantLibraries::Load(documents.Documents(), domains, profiles, notes);
    // Participant definitions hold raw pointers to the documents, so the documents have to be
    // stored beside them and live as long.
    return std::make_shared<const ProviderContent>(ProviderContent{params, std::move(documents), std::move(types),
                                                                   std::move(profiles), std::move(domains),
                                                                   std::move(participants), std::move(notes)});
}

} // namespace platform
