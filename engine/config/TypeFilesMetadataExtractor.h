#pragma once
// Collects what a DDS-XML type file says beyond its type definitions (comments next to types and members, the
// member attributes min, max, default, unit and optional, constants, default enumerators, union comments) into
// the maps of an EngineDDSConfig. One walker walks one file; an <include> starts a walker of its own.
//
// Keys are module-qualified: struct Point in modules a and b is a::b::Point, its member x a::b::Point.x. A comment
// (or <directive>) attaches to the element visited right after it in document order, and only to a struct, union,
// enum, member, typedef, enumerator or discriminator.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/DDSXmlMetadata.h"

class EngineDDSConfig;

class TypeFilesMetadataExtractor : public pugi::xml_tree_walker {
public:
    // Included files are resolved against baseFolder. includeDepth: how many includes led to this file; a chain
    // deeper than the documents' nesting bound is refused, since each include walks one call deeper.
    TypeFilesMetadataExtractor(EngineDDSConfig* config, std::filesystem::path filePath,
                               std::filesystem::path baseFolder, size_t includeDepth = 0);
    ~TypeFilesMetadataExtractor() override = default;

    // False (the file contributes nothing) when the file was walked before.
    bool begin(pugi::xml_node& node) override;
    bool for_each(pugi::xml_node& node) override;
    bool end(pugi::xml_node& node) override;

    // The value that a non-numeric min, max or default stands for: a boolean word, a string as written, or the
    // value of the named constant (qualified with scope when it has none).
    std::string ResolveAnnotationValue(std::string value, const std::string& scope, const std::string& fullName,
                                       const std::string& typeName);

private:
    void FollowInclude(const pugi::xml_node& include);
    void UpdateModuleScopes(const pugi::xml_node& node);
    void HandleElement(const pugi::xml_node& element);
    void AddConst(const pugi::xml_node& element);
    void AddStruct(const pugi::xml_node& element);
    void AddUnion(const pugi::xml_node& element);
    void AddEnum(const pugi::xml_node& element);
    void AddEnumerator(const pugi::xml_node& element);
    void AddDiscriminator();
    void AddMemberOrTypedef(const pugi::xml_node& element);
    DDSXmlMetadata ReadMemberMetadata(const pugi::xml_node& element, const std::string& name);
    void AppendROS2Constants(DDSXmlMetadata& metadata);

    bool HasAdjacentComment() const { return m_nodeIndex == m_commentIndex + 1; }
    std::string AdjacentComment() const { return HasAdjacentComment() ? m_pendingComment : std::string(); }
    std::string Scope() const;
    std::string FileText() const { return m_filePath.string(); }

    std::vector<std::string> m_moduleScopes;
    size_t m_moduleDepth = 0;
    std::string m_pendingComment;
    int32_t m_commentIndex = 0;
    int32_t m_nodeIndex = 0;
    std::string m_currentStruct;
    std::string m_currentEnum;
    bool m_enumHasDefault = false;
    std::string m_currentUnion;
    bool m_insideStruct = false;
    EngineDDSConfig* m_config;
    std::filesystem::path m_filePath;
    std::filesystem::path m_baseFolder;
    size_t m_includeDepth;
    std::vector<std::pair<std::string, std::string>> m_constants; // (qualified name, value) in walk order
};
