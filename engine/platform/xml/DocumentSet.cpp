/*
 * Turns provider parameters into one ordered list of parsed DDS-XML documents, the in-memory
 * strings first and then the files named by URL. Control recurses: AddFile reads a file and hands
 * it to AddDocument, which stores it and lets FollowIncludes call AddFile again for the includes
 * it finds. Two pieces of state steer that recursion, the set of paths already read and the stack
 * of files still being followed. Errors leave by exception, so a partly filled set does not reach
 * the caller.
 */
#include "platform/xml/DocumentSet.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view FILE_SCHEME = "file://";

std::filesystem::path UrlToPath(std::string_view url) {
    if (url.starts_with(FILE_SCHEME)) {
        url.remove_prefix(FILE_SCHEME.size());
    }
    return std::filesystem::path(url);
}

} // namespace

DocumentSet DocumentSet::Load(const ProviderParams& params) {
    DocumentSet set;
    const std::filesystem::path currentFolder =
        params.stringProfiles.empty() ? std::filesystem::path() : std::filesystem::current_path();
    for (size_t i = 0; i < params.stringProfiles.size(); ++i) {
        set.AddDocument(
            XmlDocument::FromText(params.stringProfiles[i], "string profile #" + std::to_string(i + 1), currentFolder));
    }
    for (const std::string& url : params.urlProfiles) {
        const std::filesystem::path path = std::filesystem::absolute(UrlToPath(url));
        std::error_code error;
        // The overload with an error code reports a missing path as false, so the message below
        // can name the path before canonical() would throw an error of its own.
        if (!std::filesystem::is_regular_file(path, error)) {
            throw std::runtime_error("DDS-XML file " + path.string() + " does not exist or is not a file");
        }
        set.AddFile(std::filesystem::canonical(path));
    }
    return set;
}

void DocumentSet::AddFile(const std::filesystem::path& canonicalPath) {
    if (!m_loadedFiles.insert(canonicalPath.string()).second) {
        return;
    }
    // The path stays on the chain while AddDocument follows this file's includes, because the
    // cycle and depth checks look for it there.
    m_includeChain.push_back(canonicalPath.string());
    AddDocument(XmlDocument::FromFile(canonicalPath));
    m_includeChain.pop_back();
}

void DocumentSet::AddDocument(std::shared_ptr<const XmlDocument> document) {
    const pugi::xml_node root = document->Root();
    const std::string_view rootName = root.name();
    if (rootName != "dds" && rootName != "types") {
        document->Fail(root, "the root element of a DDS-XML document must be <dds> or <types>");
    }
    // Stored before its includes are followed, which puts a document ahead of the files it pulls
    // in.
    m_documents.push_back(document);
    if (rootName == "types") {
        FollowIncludes(*document, root, 0);
        return;
    }
    for (const pugi::xml_node types : root.children("types")) FollowIncludes(*document, types, 0);
}

void DocumentSet::FollowIncludes(const XmlDocument& document, pugi::xml_node scope, int depth) {
    if (depth > MAX_ELEMENT_NESTING) {
        document.Fail(scope, "modules nest deeper than " + std::to_string(MAX_ELEMENT_NESTING) + " levels");
    }
    for (const pugi::xml_node child : scope.children()) {
        const std::string_view name = child.name();
        if (name == "module") {
            FollowIncludes(document, child, depth + 1);
            continue;
        }
        if (name != "include") {
            continue;
        }
        const std::string file = child.attribute("file").value();
        if (file.empty()) {
            document.Fail(child, "include without a file attribute");
        }
        std::filesystem::path target(file);
        if (target.is_relative()) {
            target = document.BaseFolder() / target;
        }
        std::error_code error;
        if (!std::filesystem::is_regular_file(target, error)) {
            // Only regular files (links by their target): a device or a pipe would block or never end.
            document.Fail(child, "included file " + target.lexically_normal().string() +
                                     (std::filesystem::exists(target, error) ? " is not a regular file"
                                                                             : " does not exist"));
        }
        const std::string canonical = std::filesystem::canonical(target).string();
        if (m_includeChain.size() >= static_cast<size_t>(MAX_ELEMENT_NESTING)) {
            document.Fail(child, "includes nest deeper than " + std::to_string(MAX_ELEMENT_NESTING) + " files");
        }
        // This test has to precede AddFile: a file on the chain is already in m_loadedFiles, so
        // AddFile would return quietly and the cycle would go unreported. If a.xml includes b.xml
        // and b.xml includes a.xml, the message lists a.xml -> b.xml -> a.xml.
        if (std::find(m_includeChain.begin(), m_includeChain.end(), canonical) != m_includeChain.end()) {
            std::string cycle;
            for (const std::string& link : m_includeChain)
                cycle += link + " -> ";
            document.Fail(child, "include cycle: " + cycle + canonical);
        }
        AddFile(canonical);
    }
}

} // namespace platform
