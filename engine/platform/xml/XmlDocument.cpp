/*
 * Turns DDS-XML text, from a file or from memory, into a parsed document that can name the source,
 * line and element behind a fault. Both factories end in the private constructor, which keeps its
 * own copy of the text, parses it and throws XmlError if that fails. Later messages flow from Fail
 * through Locate to LineOf, which maps a node's byte offset to a line in the kept text.
 */
#include "platform/xml/XmlDocument.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

// Text is trimmed so that values written on their own lines read the same as inline ones.
constexpr unsigned PARSE_OPTIONS = pugi::parse_default | pugi::parse_trim_pcdata;

// Binary mode keeps the bytes untranslated, so parser offsets count the same bytes as the file.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("Cannot open DDS-XML file " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        throw std::runtime_error("Cannot read DDS-XML file " + path.string());
    }
    return std::move(content).str();
}

} // namespace

XmlDocument::XmlDocument(std::string text, std::string sourceName, std::filesystem::path baseFolder)
    : m_text(std::move(text)), m_sourceName(std::move(sourceName)), m_baseFolder(std::move(baseFolder)) {
    // Parses m_text, not the parameter, which has been moved from. The line index is built from
    // the same string, so offsets and lines agree.
    const pugi::xml_parse_result result = m_document.load_buffer(m_text.data(), m_text.size(), PARSE_OPTIONS);
    if (!result) {
        const size_t offset = result.offset < 0 ? 0 : static_cast<size_t>(result.offset);
        throw XmlError(m_sourceName + ":" + std::to_string(Lines().LineOf(offset)) +
                       ": malformed XML: " + result.description());
    }
    if (!Root()) {
        throw XmlError(m_sourceName + ": the document has no root element");
    }
}

std::shared_ptr<const XmlDocument> XmlDocument::FromFile(const std::filesystem::path& path) {
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<const XmlDocument>(new XmlDocument(ReadFile(path), path.string(), path.parent_path()));
}

std::shared_ptr<const XmlDocument> XmlDocument::FromText(std::string text, std::string sourceName,
                                                         std::filesystem::path baseFolder) {
    return std::shared_ptr<const XmlDocument>(
        new XmlDocument(std::move(text), std::move(sourceName), std::move(baseFolder)));
}

const LineIndex& XmlDocument::Lines() const {
    // Documents are shared as const, so call_once lets concurrent first callers build the index a
    // single time.
    std::call_once(m_linesOnce, [this] { m_lines.emplace(m_text); });
    return *m_lines;
}

size_t XmlDocument::LineOf(pugi::xml_node node) const {
    // pugixml returns a negative offset when it has none, as for an empty node; that is looked up
    // as offset 0.
    const ptrdiff_t offset = node.offset_debug();
    return Lines().LineOf(offset < 0 ? 0 : static_cast<size_t>(offset));
}

std::string XmlDocument::Locate(pugi::xml_node node) const {
    return m_sourceName + ":" + std::to_string(LineOf(node)) + ": " + DescribeElement(node);
}

void XmlDocument::Fail(pugi::xml_node node, std::string_view what) const {
    throw XmlError(Locate(node) + ": " + std::string(what));
}

std::string DescribeElement(pugi::xml_node node) {
    std::string text = "<";
    text += node.name();
    if (const pugi::xml_attribute name = node.attribute("name")) {
        text += " name=\"";
        text += name.value();
        text += "\"";
    }
    text += ">";
    return text;
}

} // namespace platform
