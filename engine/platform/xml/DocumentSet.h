#pragma once
// The documents a QosProvider loads: the in-memory ones, the files, and every file they include.
//
// An <include file="..."/> inside <types> (at any module depth) names a DDS-XML file relative to the including
// document's folder (in-memory documents: the current directory at load time). Each file is read once, by its
// canonical path, however often it is included or listed; an include that leads back to a file still being
// included is refused as a cycle.
#include "platform/xml/ProviderParams.h"
#include "platform/xml/XmlDocument.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform {

class DocumentSet {
public:
    static DocumentSet Load(const ProviderParams& params);

    // In load order; an included file comes right after the document that first includes it.
    const std::vector<std::shared_ptr<const XmlDocument>>& Documents() const { return m_documents; }

private:
    void AddDocument(std::shared_ptr<const XmlDocument> document);
    void AddFile(const std::filesystem::path& canonicalPath);
    void FollowIncludes(const XmlDocument& document, pugi::xml_node types, int depth);

    std::vector<std::shared_ptr<const XmlDocument>> m_documents;
    std::unordered_set<std::string> m_loadedFiles;
    std::vector<std::string> m_includeChain; // canonical paths of the files being included, outermost first
};

} // namespace platform
