/*
 * Walks a parsed type file in document order and fills the configuration's maps with constants,
 * type names, comments and member attributes. pugixml's traverse calls begin, then for_each on the
 * nodes, then end. An include is walked on the spot by a nested walker that writes to the same
 * configuration, so its types and constants are known to the nodes that follow. Members refer to
 * types and constants by qualified name, and these must have been visited earlier. A failure
 * throws std::runtime_error and leaves the entries added so far in the maps.
 */
#include "config/TypeFilesMetadataExtractor.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <stdexcept>

#include "config/EngineDDSConfig.h"
#include "config/PugiXMLUtils.h"
#include "config/UniqueFilePath.h"
#include "config/XMLParser.h"
#include "core/Logger.h"
#include "dissection/CommonHelperFunctions.h"
#include "platform/xml/XmlDocument.h"

namespace fs = std::filesystem;

namespace {

// Compared exactly as written: "TRUE" or "yes" does not count as a set flag.
bool IsTrueFlag(const pugi::xml_attribute& attribute) {
    const std::string text = attribute.value();
    return attribute && (text == "1" || text == "true");
}

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

} // namespace

TypeFilesMetadataExtractor::TypeFilesMetadataExtractor(EngineDDSConfig* config, fs::path filePath, fs::path baseFolder,
                                                       size_t includeDepth)
    : m_config(config), m_filePath(std::move(filePath)), m_baseFolder(std::move(baseFolder)),
      m_includeDepth(includeDepth) {}

bool TypeFilesMetadataExtractor::begin(pugi::xml_node&) {
    const std::string key = UniqueFilePath(m_filePath).string();
    if (m_config->m_loadedTypeFiles.count(key) != 0) {
        ZLOG_DEBUG << "begin" << " file " << Quoted(m_filePath) << " already loaded";
        return false;
    }
    // The file is recorded before its nodes are visited, which ends circular includes: if A
    // includes B and B includes A, the second walker for A finds the key and returns false, and
    // traverse then visits nothing.
    m_config->m_loadedTypeFiles.insert(key);
    m_constants.clear();
    return true;
}

// traverse calls this after the last node; a walk that ends in an exception does not get here.
bool TypeFilesMetadataExtractor::end(pugi::xml_node&) {
    m_pendingComment.clear();
    m_commentIndex = 0;
    m_nodeIndex = 0;
    m_currentStruct.clear();
    m_currentEnum.clear();
    m_currentUnion.clear();
    return true;
}

// The order of the steps matters: modules that the walk has left are closed before a new one is
// opened, and the element is handled last, when the scopes that qualify its name are up to date.
// Returning true keeps the walk going.
bool TypeFilesMetadataExtractor::for_each(pugi::xml_node& node) {
    if (node.type() == pugi::node_element && std::string(node.name()) == "include") {
        FollowInclude(node);
    }
    UpdateModuleScopes(node);
    if (node.type() == pugi::node_element && std::string(node.name()) == "module" &&
        !std::string(node.attribute("name").value()).empty()) {
        m_moduleScopes.emplace_back(node.attribute("name").value());
        m_moduleDepth = static_cast<size_t>(depth());
    }
    if (node.type() == pugi::node_comment) {
        m_pendingComment = node.value();
        // The index ties the comment to one node. A comment visited as node 7 belongs to node 8;
        // when node 9 is handled, 9 is not 7 + 1 and the comment no longer applies.
        m_commentIndex = m_nodeIndex;
    }
    if (node.type() == pugi::node_element) {
        HandleElement(node);
    }
    // Counts nodes of every type, not just elements, so whatever node comes between a comment and
    // a type breaks their tie.
    ++m_nodeIndex;
    return true;
}

void TypeFilesMetadataExtractor::FollowInclude(const pugi::xml_node& include) {
    const std::string file = include.attribute("file").value();
    if (file.empty()) {
        ZLOG_WARNING << "Include file not defined in include notation. Skipping file loading." << Quoted(m_filePath);
        return;
    }
    // A relative name is taken from the base folder, not from the folder of the including file; an
    // absolute name replaces the base folder altogether.
    const fs::path target = m_baseFolder / file;
    // Circular includes already end in begin(); this bounds a long chain of different files, since
    // each level adds a nested traverse to the call stack.
    if (m_includeDepth >= static_cast<size_t>(platform::MAX_ELEMENT_NESTING)) {
        throw std::runtime_error("included file " + target.string() + " from " + FileText() +
                                 ": includes nest deeper than " + std::to_string(platform::MAX_ELEMENT_NESTING) +
                                 " files");
    }
    std::error_code error;
    if (!fs::is_regular_file(target, error)) {
        // Only regular files (links by their target): a device or a pipe would block or never end.
        throw std::runtime_error("included file " + target.string() +
                                 (fs::exists(target, error) ? " is not a regular file" : " doesn't exist"));
    }
    // The document has to outlive its walk, so the documents of a whole include chain are in
    // memory together. It is also parsed before begin() can tell that the file was loaded earlier.
    pugi::xml_document document;
    if (const pugi::xml_parse_result parsed = document.load_file(target.c_str(), XMLParser::TYPE_FILE_PARSE_OPTIONS);
        !parsed) {
        throw std::runtime_error("error parsing included file " + target.string() + " : " +
                                 PugiXMLUtils::DescribeParseFailure(parsed));
    }
    ZLOG_DEBUG << "extracting metadata from dds type file  = " << Quoted(target);
    // The nested walker starts with no module scopes, so names in the included file are not
    // qualified with the modules around the include element.
    TypeFilesMetadataExtractor walker(m_config, target, m_baseFolder, m_includeDepth + 1);
    document.traverse(walker);
}

// Closes the modules that the walk has left, judged by depth alone. With module a at depth 2 and b
// at depth 3 open, a node at depth 4 is inside both, one at depth 3 closes 3 + 1 - 3 = 1 module
// (b), and one at depth 2 closes 2. It counts one level per module, so it relies on open modules
// being directly nested in each other.
void TypeFilesMetadataExtractor::UpdateModuleScopes(const pugi::xml_node&) {
    const size_t nodeDepth = static_cast<size_t>(depth());
    if (nodeDepth > m_moduleDepth) {
        return;
    }
    // A module that is the document's root sits at depth 0, so the depth must not wrap below it.
    for (size_t closed = m_moduleDepth + 1 - nodeDepth; closed > 0 && !m_moduleScopes.empty(); --closed) {
        m_moduleScopes.pop_back();
        if (m_moduleDepth > 0) {
            --m_moduleDepth;
        }
    }
}

// Gives the prefix for names at the current place: "a::b::" inside module b of module a, and an
// empty string outside modules.
std::string TypeFilesMetadataExtractor::Scope() const {
    std::string scope;
    for (const std::string& module : m_moduleScopes) {
        scope += module + "::";
    }
    return scope;
}

// Elements with other names are passed over here, but the walk still goes into their children, so
// a member nested in one of them is reached.
void TypeFilesMetadataExtractor::HandleElement(const pugi::xml_node& element) {
    const std::string name = element.name();
    if (name == "directive") {
        m_pendingComment = element.text().get();
        m_commentIndex = m_nodeIndex;
    } else if (name == "const") {
        AddConst(element);
    } else if (name == "struct") {
        AddStruct(element);
    } else if (name == "union") {
        AddUnion(element);
    } else if (name == "enum") {
        AddEnum(element);
    } else if (name == "enumerator") {
        AddEnumerator(element);
    } else if (name == "discriminator") {
        AddDiscriminator();
    } else if (name == "member" || name == "typedef") {
        AddMemberOrTypedef(element);
    }
}

void TypeFilesMetadataExtractor::AddConst(const pugi::xml_node& element) {
    const std::string full = Scope() + element.attribute("name").value();
    const std::string value = element.attribute("value").value();
    // emplace does not overwrite, so a second constant of the same qualified name is an error even
    // when both values agree.
    if (!m_config->ddsConstantsMap.emplace(full, value).second) {
        throw std::runtime_error("const allready exists " + full + " . File " + FileText());
    }
    // The shared map serves lookups from all files; this list holds just the constants of the
    // current file, in order, for AppendROS2Constants.
    m_constants.emplace_back(full, value);
    ZLOG_TRACE << "Added const to map " << full;
}

void TypeFilesMetadataExtractor::AddStruct(const pugi::xml_node& element) {
    const std::string name = element.attribute("name").value();
    const std::string full = Scope() + name;
    // Nothing resets this state when the struct's element closes: a member goes to the struct or
    // union that was opened last.
    m_insideStruct = true;
    m_currentStruct = full;
    // The name is registered before the members are visited, so a member may refer to the struct
    // that contains it.
    m_config->m_typeNames.insert(full);

    const std::string topLevel = element.attribute("topLevel").value();
    const std::string nested = element.attribute("nested").value();
    Zendrix::TypeBasicInfo basicInfo;
    basicInfo.name = name;
    basicInfo.fullName = full;
    // Either notation marks the type as nested: topLevel="false" or nested="true", with 0 and 1 as
    // the numeric forms. With neither attribute the type counts as top-level.
    basicInfo.isNested = topLevel == "0" || topLevel == "false" || nested == "true" || nested == "1";
    m_config->m_typesBasicInfo.push_back(basicInfo);

    DDSXmlMetadata metadata;
    metadata.userComment = AdjacentComment();
    // Structs, unions and struct members share this map. The type's own entry is a::Point and a
    // member's is a::Point.x, so a struct and a union of the same qualified name collide.
    if (!m_config->TypeFilesMetadataMap.emplace(full, metadata).second) {
        throw std::runtime_error("struct allready exists " + full + " . File " + FileText());
    }
    ZLOG_TRACE << "Added struct to map " << full;
}

void TypeFilesMetadataExtractor::AddUnion(const pugi::xml_node& element) {
    const std::string full = Scope() + element.attribute("name").value();
    // Sends the members that follow to the union comments map instead of the struct members' map.
    m_insideStruct = false;
    m_currentUnion = full;
    m_config->m_typeNames.insert(full);

    DDSXmlMetadata metadata;
    metadata.isBasicType = false;
    metadata.userComment = AdjacentComment();
    if (!m_config->TypeFilesMetadataMap.emplace(full, metadata).second) {
        throw std::runtime_error("union allready exists " + full + " . File " + FileText());
    }
    ZLOG_TRACE << "Added union to map " << full;
}

void TypeFilesMetadataExtractor::AddEnum(const pugi::xml_node& element) {
    const std::string full = Scope() + element.attribute("name").value();
    m_currentEnum = full;
    // The limit of one default applies to each enum separately, so the flag starts over here.
    m_enumHasDefault = false;

    DDSXmlMetadata metadata;
    metadata.userComment = AdjacentComment();
    // Enums are stored with the typedefs and not in m_typeNames, so a member of an enum type is
    // resolved along the typedef branch of ReadMemberMetadata. An enum and a typedef of the same
    // qualified name collide.
    if (!m_config->TypedefsMetadataMap.emplace(full, metadata).second) {
        throw std::runtime_error("enum allready exists " + full + " . File " + FileText());
    }
    ZLOG_TRACE << "Added enum to map " << full;
}

void TypeFilesMetadataExtractor::AddEnumerator(const pugi::xml_node& element) {
    const std::string name = element.attribute("name").value();
    EnumeratorDDSXmlMetadata metadata;
    metadata.userComment = AdjacentComment();
    if (IsTrueFlag(element.attribute("defaultLiteral"))) {
        if (m_enumHasDefault) {
            const std::string message = " enum " + m_currentEnum +
                                        " has more than 1 enumerator without defaultLiteral flag: " + name +
                                        " .Cannot process file.";
            ZLOG_ERROR << message;
            throw std::runtime_error(message);
        }
        metadata.isDefault = true;
        m_enumHasDefault = true;
    }
    // Enumerators are keyed under their enum, for example a::Color.RED, so the same enumerator
    // name may appear in different enums.
    const std::string key = m_currentEnum + "." + name;
    if (!m_config->EnumsMetadataMap.emplace(key, metadata).second) {
        throw std::runtime_error("enumerator allready exists " + key + " . File " + FileText());
    }
    ZLOG_TRACE << "Added enumerator to map " << key;
}

void TypeFilesMetadataExtractor::AddDiscriminator() {
    if (HasAdjacentComment()) {
        // Keyed like a union member, for example a::U.discriminator. Without an adjacent comment
        // no entry is made.
        m_config->m_ddsUnionCommentsMap.emplace(m_currentUnion + "." + "discriminator", m_pendingComment);
    }
}

// Builds the record of a member or typedef from its attributes. A basic type is checked on its
// own; a "nonBasic" one is merged with the stored record of the type it names, which is looked for
// first among structs and unions and then among typedefs and enums. A type that is in neither
// place ends the walk, so it must be defined earlier in the document or in a file already
// included.
DDSXmlMetadata TypeFilesMetadataExtractor::ReadMemberMetadata(const pugi::xml_node& element,
                                                              const std::string& name) {
    const std::string type = element.attribute("type").value();
    const std::string scope = Scope();
    const std::string full = scope + name;

    auto resolved = [&](const char* attributeName) {
        std::string text = element.attribute(attributeName).value();
        // Numbers stay as written; other text must be a boolean word, a string value or the name
        // of a known constant.
        if (!text.empty() && !CommonHelperFunctions::IsNumber(text)) {
            text = ResolveAnnotationValue(text, scope, full, type);
        }
        return text;
    };
    DDSXmlMetadata metadata;
    metadata.min = resolved("min");
    metadata.max = resolved("max");
    metadata.defaultValue = resolved("default");
    metadata.unit = element.attribute("unit").value();
    metadata.isOptional = IsTrueFlag(element.attribute("optional"));
    if (IsTrueFlag(element.attribute("key")) && metadata.isOptional) {
        throw std::runtime_error("member " + name + " (file: " + FileText() + ") cannot be key and optional.");
    }
    metadata.userComment = AdjacentComment();

    if (type != "nonBasic") {
        if (element.attribute("nonBasicTypeName")) {
            throw std::runtime_error("Member " + full + " in struct " + m_currentStruct +
                                     " cannot have a basic type definition and a nonBasicTypeName definition. File " +
                                     FileText());
        }
        metadata.typeKind = XMLParser::ConvertTypeDefToEnumDef(type);
        if (!XMLParser::CheckRangesValidity(metadata, name, metadata.typeKind)) {
            throw std::runtime_error("field/member/typedef " + name + " (file: " + FileText() +
                                     ") min / max / defaultValue attributes are not in range. Should be minValue <= "
                                     "defaultValue <= maxValue. Also, default notation is not applicable of optional "
                                     "members");
        }
        if (m_config->m_parseROS2Constants && type == "byte") {
            AppendROS2Constants(metadata);
        }
        return metadata;
    }

    std::string referenced = element.attribute("nonBasicTypeName").value();
    // An unqualified name is looked up in the current module only: Point used inside a::b means
    // a::b::Point, and the enclosing module a is not searched.
    if (referenced.find("::") == std::string::npos) {
        referenced = scope + referenced;
    }
    metadata.nonBasicTypeName = referenced;
    if (m_config->m_typeNames.count(referenced) != 0) {
        metadata.isBasicType = false;
        const auto entry = m_config->TypeFilesMetadataMap.find(referenced);
        // A struct or union reference returns here without a range check.
        return entry == m_config->TypeFilesMetadataMap.end() ? metadata : metadata + entry->second;
    }
    const auto entry = m_config->TypedefsMetadataMap.find(referenced);
    if (entry == m_config->TypedefsMetadataMap.end()) {
        throw std::runtime_error("No type found for nonBasicType: " + referenced + " in file " + FileText());
    }
    metadata = metadata + entry->second;
    // This branch does not take the type kind from the element itself, so the check has to wait
    // for the merged record.
    if (!XMLParser::CheckRangesValidity(metadata, name, metadata.typeKind)) {
        throw std::runtime_error("field/member/typedef " + name + " (file: " + FileText() +
                                 ") min / max / defaultValue attributes are not in range.Should be minValue <= "
                                 "defaultValue <= maxValue. Also, default notation is not applicable for optional "
                                 "members");
    }
    return metadata;
}

// Adds the constants of a struct's companion namespace to the comment. For struct a::Point the
// prefix is "a::PointConstants::", so the constant a::PointConstants::MAX with value 5 gives the
// line "MAX = 5". The loop variable is a reference because the shortened name must be stored back;
// it then no longer matches the prefix.
void TypeFilesMetadataExtractor::AppendROS2Constants(DDSXmlMetadata& metadata) {
    const std::string owner = m_currentStruct + "Constants";
    const std::string prefix = owner + "::";
    std::string listing;
    for (auto& [constantName, value] : m_constants) {
        if (constantName.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // A listed constant keeps only its short name, so it is listed once per walk.
        constantName = constantName.substr(prefix.size());
        listing += constantName + " = " + value + "\n";
    }
    if (!listing.empty()) {
        metadata.userComment += "ROS2 constants under namespace " + owner + ":\n" + listing;
    }
}

void TypeFilesMetadataExtractor::AddMemberOrTypedef(const pugi::xml_node& element) {
    const std::string elementName = element.name();
    const std::string name = element.attribute("name").value();
    // Runs for union members too, so their types and ranges are checked although just the comment
    // is kept for them.
    const DDSXmlMetadata metadata = ReadMemberMetadata(element, name);

    if (elementName == "typedef") {
        const std::string full = Scope() + name;
        if (!m_config->TypedefsMetadataMap.emplace(full, metadata).second) {
            throw std::runtime_error("typedef allready exists " + full + " . File " + FileText());
        }
        ZLOG_TRACE << "Added typedef to map " << full;
    } else if (m_insideStruct) {
        const std::string key = m_currentStruct + "." + name;
        if (!m_config->TypeFilesMetadataMap.emplace(key, metadata).second) {
            throw std::runtime_error("member allready exists " + key + " . File " + FileText());
        }
        ZLOG_TRACE << "Added member to map " << key;
    } else {
        const std::string key = m_currentUnion + "." + name;
        if (!m_config->m_ddsUnionCommentsMap.emplace(key, metadata.userComment).second) {
            throw std::runtime_error("union member allready exists " + key + " . File " + FileText());
        }
        ZLOG_TRACE << "Added union member to map " << key;
    }
}

// For a boolean, "True" gives "1" and "FALSE" gives "0"; another word goes on to the constant
// lookup. String types return the text untouched. For the remaining types, MAX in scope a::b:: is
// looked up as a::b::MAX, and a name that already contains "::" is used unchanged.
std::string TypeFilesMetadataExtractor::ResolveAnnotationValue(std::string value, const std::string& scope,
                                                               const std::string& fullName,
                                                               const std::string& typeName) {
    if (typeName == "boolean") {
        const std::string upper = boost::algorithm::to_upper_copy(value);
        if (value == "1" || upper == "TRUE") {
            return "1";
        }
        if (value == "0" || upper == "FALSE") {
            return "0";
        }
    } else if (typeName == "string" || typeName == "wstring") {
        return value;
    }
    if (value.find("::") == std::string::npos) {
        value = scope + value;
    }
    const auto constant = m_config->ddsConstantsMap.find(value);
    if (constant == m_config->ddsConstantsMap.end()) {
        throw std::runtime_error("Cannot find constant in ddsConstantsMap: " + value + " for member " + fullName);
    }
    // The constant's text is returned as it was stored; it is not evaluated or resolved a second
    // time.
    return constant->second;
}
