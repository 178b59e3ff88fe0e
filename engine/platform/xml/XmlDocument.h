#pragma once
// One parsed DDS-XML document with what is needed to point at its elements in error messages.
#include "platform/xml/LineIndex.h"
#include "platform/xml/XmlError.h"

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class XmlDocument {
public:
    // Reads and parses a file; `path` should be canonical, it names the document in messages.
    static std::shared_ptr<const XmlDocument> FromFile(const std::filesystem::path& path);
    // Parses an in-memory document; relative includes in it resolve against `baseFolder`.
    static std::shared_ptr<const XmlDocument> FromText(std::string text, std::string sourceName,
                                                       std::filesystem::path baseFolder);

    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    pugi::xml_node Root() const { return m_document.document_element(); }
    const std::string& SourceName() const { return m_sourceName; }
    const std::filesystem::path& BaseFolder() const { return m_baseFolder; }

    size_t LineOf(pugi::xml_node node) const;
    // "file:line: <element name="x">", the prefix of every message about that element.
    std::string Locate(pugi::xml_node node) const;
    [[noreturn]] void Fail(pugi::xml_node node, std::string_view what) const;

private:
    XmlDocument(std::string text, std::string sourceName, std::filesystem::path baseFolder);
    const LineIndex& Lines() const;

    std::string m_text;
    std::string m_sourceName;
    std::filesystem::path m_baseFolder;
    pugi::xml_document m_document;
    // Built on the first message only: loading a good document never needs line numbers.
    mutable std::once_flag m_linesOnce;
    mutable std::optional<LineIndex> m_lines;
};

// How deep modules and QoS settings may nest; deeper documents are refused so that hostile input cannot exhaust
// the stack of the recursive readers.
inline constexpr int MAX_ELEMENT_NESTING = 64;

// "<member name="x">" or "<reliability>": how messages name an element.
std::string DescribeElement(pugi::xml_node node);

} // namespace platform
