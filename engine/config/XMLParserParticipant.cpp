// XMLParser: mapping of a participant definition (domain library, participant library) into a DomainInfo.
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/EngineDDSConfig.h"
#include "config/PugiXMLUtils.h"
#include "config/XMLParser.h"
#include "core/Logger.h"
#include "dissection/CommonHelperFunctions.h"

using PugiXMLUtils::find_child_by_name_and_attribute;

namespace {

// A missing attribute, an empty one and a null node all read as "", because pugixml's null handles
// return an empty string instead of failing. Callers therefore test for absence with empty() and
// can chain lookups through nodes that may not exist.
std::string Attribute(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).value();
}

// The type test comes first because children() also yields nodes that are not elements, such as
// text. Wrapping the name in std::string makes == compare characters; on two const char* it would
// compare addresses.
bool IsElement(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::string(node.name()) == name;
}

// With a configuration: the base_name attribute must name a known profile (else the message is the unknown name
// between messagePrefix and messageSuffix), and so must the <base_name> children.
void CheckQos(const pugi::xml_node& qos, EngineDDSConfig* config, const std::string& messagePrefix,
              const std::string& messageSuffix) {
    // Without a configuration there is no set of known profiles to check against, so both the
    // attribute and the child elements are accepted unchecked.
    if (config == nullptr) {
        return;
    }
    const std::string baseName = Attribute(qos, "base_name");
    // An absent or empty base_name is legal and means no base profile. The name must match the
    // set's entry exactly, so it has to be written as "library::profile".
    if (!baseName.empty() && config->m_qosProfileNames.count(baseName) == 0) {
        throw std::runtime_error(messagePrefix + baseName + messageSuffix);
    }
    XMLParser::ValidateBaseNameQoS(qos, config->m_qosProfileNames);
}

// The texts that differ between the writer side and the reader side of a participant.
struct EndpointSide {
    const char* groupElement;     // publisher / subscriber
    const char* groupQosElement;  // publisher_qos / subscriber_qos
    const char* endpointElement;  // data_writer / data_reader
    // datawriter_qos / datareader_qos, spelled without the underscore that the endpoint elements
    // carry.
    const char* endpointQosElement;
    const char* groupWord;        // as the messages name the group
    const char* endpointWord;     // as the messages name the endpoint
    const char* endpointRole;     // "writer" / "reader" in the QoS message
    const char* duplicateCode;    // DW / DR
};

// Aggregate initialisation is positional: the eight strings must follow the field order of
// EndpointSide. They are all const char*, so a swapped pair would still compile.
constexpr EndpointSide kWriterSide{"publisher", "publisher_qos", "data_writer", "datawriter_qos", "publisher",
                                   "Datawriter", "writer", "DW"};
constexpr EndpointSide kReaderSide{"subscriber", "subscriber_qos", "data_reader", "datareader_qos", "subscriber",
                                   "DataReader", "reader", "DR"};

// Validates one writer or reader element and adds its record to the given map. Info is the record
// type of that side, and both types must offer the five fields assigned below. The domain's topics
// have to be in topicTypes already, since the endpoint's type is found through its topic. Any
// failed check throws before the insertion, so the map gains no incomplete entry.
template <typename Info>
void MapEndpoint(DomainInfo& domainInfo, std::map<std::string, Info>& endpoints, const pugi::xml_node& endpoint,
                 const std::string& groupName, EngineDDSConfig* config, const EndpointSide& side) {
    const std::string name = Attribute(endpoint, "name");
    if (name.empty()) {
        throw std::runtime_error(std::string("Found a ") + side.endpointWord +
                                 " with null name. Make sure DDS configuration files are defined correctly");
    }
    const std::string topic = Attribute(endpoint, "topic_ref");
    if (topic.empty()) {
        throw std::runtime_error(std::string("Found a ") + side.endpointWord + " " + name +
                                 " with null topic.Make sure DDS configuration files are defined correctly");
    }
    // An endpoint may use only topics declared in the domain that the participant refers to; a
    // topic of another domain in the same file is not found here.
    const auto topicType = domainInfo.topicTypes.find(topic);
    if (topicType == domainInfo.topicTypes.end()) {
        throw std::runtime_error("Can't find a matching TopicName - " + topic + " to " + side.endpointWord + " - " +
                                 name + " .Make sure DDS configuration files are defined correctly");
    }
    for (const pugi::xml_node& qos : endpoint.children(side.endpointQosElement)) {
        CheckQos(qos, config, "Cannot find base qos profile - '",
                 std::string("' for ") + side.endpointRole + " - '" + name + "'");
    }
    Info info;
    info.entityName = name;
    info.parentName = groupName;
    // Group "Pub" and endpoint "W" give "Pub::W".
    info.entityFullName = groupName + "::" + name;
    info.topicName = topic;
    // This is the type definition the topic resolved to, not the name under which the type was
    // registered in the domain.
    info.typeName = topicType->second;
    // The key is the bare endpoint name, while the map spans all groups of the side. Writer "W" in
    // publisher "A" and another "W" in publisher "B" therefore collide and throw, although their
    // full names differ. A writer and a reader may share a name because they live in separate
    // maps.
    if (!endpoints.emplace(name, info).second) {
        throw std::runtime_error(std::string("Duplicate endpoint definitions were found for ") + side.duplicateCode +
                                 " - " + name);
    }
    ZLOG_DEBUG << "Mapped " << side.endpointRole << " #" << name << " - " << info.entityFullName
               << " to Topic name - " << topic << " with Type definition - " << info.typeName;
}

// Handles one publisher or subscriber element. The group gets no record of its own: its name
// survives only in the parentName and entityFullName of its endpoints, so a group without
// endpoints leaves no trace in the result.
template <typename Info>
void MapEndpointGroup(DomainInfo& domainInfo, std::map<std::string, Info>& endpoints, const pugi::xml_node& group,
                      std::set<std::string>& seenGroups, EngineDDSConfig* config, const EndpointSide& side) {
    const std::string groupName = Attribute(group, "name");
    if (groupName.empty()) {
        throw std::runtime_error(std::string("Found a null ") + side.groupWord +
                                 " name. Make sure DDS configuration files are defined correctly");
    }
    // seenGroups is owned by the caller and shared by all groups of one side, which is how a
    // repeated name is noticed across sibling elements.
    if (!seenGroups.insert(groupName).second) {
        throw std::runtime_error(std::string("Duplicate ") + side.groupWord + " definitions were found for - '" +
                                 groupName + "'");
    }
    // Children are handled in document order, and elements with other names are skipped without a
    // message.
    for (const pugi::xml_node& child : group.children()) {
        if (IsElement(child, side.groupQosElement)) {
            CheckQos(child, config, std::string("Cannot find ") + side.groupWord + " base_name qos profile - '", "'");
        } else if (IsElement(child, side.endpointElement)) {
            MapEndpoint(domainInfo, endpoints, child, groupName, config, side);
        }
    }
}

// Splits "first::second" into exactly two pieces; false for any other shape.
bool SplitQualifiedName(const std::string& name, std::string& first, std::string& second) {
    if (name.find("::") == std::string::npos) {
        return false;
    }
    const std::vector<std::string> pieces = CommonHelperFunctions::SplitString(name, std::string("::"));
    if (pieces.size() != 2) {
        return false;
    }
    // The outputs are written only once the shape is accepted, so a false return leaves both
    // strings as they were.
    first = pieces[0];
    second = pieces[1];
    return true;
}

} // namespace

// Settles which participant to map, then follows its domain_ref to the domain, maps that domain's
// types and topics, and last the endpoints. With an empty participantName and no named participant
// in the first library, it stops after the first domain, and the result has no endpoints.
DomainInfo XMLParser::MapDDSDomainParticipantConfiguration(std::string filePath, EngineDDSConfig* config,
                                                           std::string participantName) {
    ZLOG_DEBUG << "Parsing DDS_participant_config file : \"" << filePath << "\"";
    DomainInfo domainInfo;
    domainInfo.participantFilePath = filePath;

    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(filePath.c_str());
    if (!parsed) {
        // The parser's description goes only to the log; the exception thrown next carries an
        // empty message.
        ZLOG_ERROR << "Error parsing  " << filePath << ". Error " << parsed.description();
        throw std::runtime_error("");
    }
    const pugi::xml_node dds = document.child("dds");

    if (!participantName.empty()) {
        if (!SplitQualifiedName(participantName, domainInfo.participantLibraryName, domainInfo.participantName)) {
            throw std::runtime_error("domainParticipantName is not in the correct format. Should be "
                                     "domain_participant_library::domain_participant");
        }
    } else {
        // If the library is missing this is a null node, and the lookups below on it simply yield
        // empty names. The absence of a library, of a participant or of a name attribute thus ends
        // in the same test.
        const pugi::xml_node firstLibrary = dds.child("domain_participant_library");
        domainInfo.participantLibraryName = Attribute(firstLibrary, "name");
        if (domainInfo.participantLibraryName.empty()) {
            ZLOG_INFO << "No domain_participant_library was found in file. Skip domain_participant parsing. Parsing "
                         "only the the first domain_library::Domain";
        }
        // Only the first domain_participant is considered. If it has no name, later named ones are
        // not tried and the domain-only path is taken.
        domainInfo.participantName = Attribute(firstLibrary.child("domain_participant"), "name");
        if (domainInfo.participantName.empty()) {
            ZLOG_INFO << "No domain_participant was found in file. Skip domain_participant parsing";
        }
        // A library without a participant also lands here, and its name then stays in the returned
        // record.
        if (domainInfo.participantLibraryName.empty() || domainInfo.participantName.empty()) {
            const pugi::xml_node firstDomainLibrary = dds.child("domain_library");
            domainInfo.domainLibraryName = Attribute(firstDomainLibrary, "name");
            domainInfo.domainName = Attribute(firstDomainLibrary.child("domain"), "name");
            return MapDDSDomainConfiguration(document, domainInfo, config);
        }
    }

    // Both the requested and the default participant continue here, looked up by the names now
    // stored in the record.
    const pugi::xml_node library = find_child_by_name_and_attribute(dds, "domain_participant_library", "name",
                                                                    domainInfo.participantLibraryName);
    if (!library) {
        throw std::runtime_error("Cannot find participantLibraryNode in provided dds files : " +
                                 domainInfo.participantLibraryName);
    }
    const std::string qualifiedParticipant = domainInfo.participantLibraryName + "::" + domainInfo.participantName;
    const pugi::xml_node participant =
        find_child_by_name_and_attribute(library, "domain_participant", "name", domainInfo.participantName);
    if (!participant) {
        throw std::runtime_error("Cannot find participant in provided dds files : " + qualifiedParticipant);
    }
    const std::string domainRef = Attribute(participant, "domain_ref");
    if (domainRef.empty()) {
        throw std::runtime_error("No domain_ref attribute defined for the participant in provided dds files : " +
                                 qualifiedParticipant);
    }
    // "DomLib::Dom" sets domainLibraryName to "DomLib" and domainName to "Dom", the two fields the
    // domain mapping reads to find its element.
    if (!SplitQualifiedName(domainRef, domainInfo.domainLibraryName, domainInfo.domainName)) {
        throw std::runtime_error("domain is not in the correct format. Should be domain_library::domain");
    }
    // The returned copy can be ignored because the record is filled through the reference. This
    // call must precede the endpoint mapping, which looks topics up in topicTypes.
    MapDDSDomainConfiguration(document, domainInfo, config);
    MapDDSEndpoints(domainInfo, participant, config);
    return domainInfo;
}

// The record is both input and output: its domain names must be set beforehand, and the return
// value is a copy of it once filled. If a step throws, entries already added remain in the
// caller's record.
DomainInfo XMLParser::MapDDSDomainConfiguration(const pugi::xml_document& document, DomainInfo& domainInfo,
                                                EngineDDSConfig* config) {
    try {
        const pugi::xml_node dds = document.child("dds");
        const pugi::xml_node library =
            find_child_by_name_and_attribute(dds, "domain_library", "name", domainInfo.domainLibraryName);
        if (!library) {
            throw std::runtime_error("Cannot find domainLibraryNode in provided dds files : " +
                                     domainInfo.domainLibraryName);
        }
        const pugi::xml_node domain = find_child_by_name_and_attribute(library, "domain", "name", domainInfo.domainName);
        if (!domain) {
            throw std::runtime_error("Cannot find domainNode in provided dds files : " + domainInfo.domainLibraryName +
                                     "::" + domainInfo.domainName);
        }
        // Types go first, because each topic is resolved through registeredTypes.
        MapTypeNameToTypeDef(domainInfo, domain, config);
        MapTopicNameToTypeDef(domainInfo, domain, config);
        return domainInfo;
    } catch (const std::exception& e) {
        // Errors from the type and topic steps are rethrown as std::runtime_error with this
        // prefix, so their messages show the stage that failed.
        throw std::runtime_error(std::string("MapDDSDomainConfiguration Error ") + e.what());
    }
}

void XMLParser::MapTypeNameToTypeDef(DomainInfo& domainInfo, const pugi::xml_node& domain, EngineDDSConfig* config) {
    ZLOG_DEBUG << "MapTypeNameToTypeDef";
    for (const pugi::xml_node& registerType : domain.children("register_type")) {
        const std::string typeName = Attribute(registerType, "name");
        if (typeName.empty()) {
            throw std::runtime_error("Found a null typeName in loaded DDS participant xml");
        }
        std::string definition;
        // For this kind the registered name serves as the definition too, and a type_ref attribute
        // is not read.
        if (Attribute(registerType, "kind") == "userGenerated") {
            definition = typeName;
            ZLOG_DEBUG << "Mapped a legacy compiled-type typeName: " << typeName;
        } else {
            definition = Attribute(registerType, "type_ref");
            if (definition.empty()) {
                throw std::runtime_error("Can't find a type definition for typeName " + typeName);
            }
            ZLOG_DEBUG << "Mapped dynamic-type style typeName: " << typeName;
        }
        // Applies to both kinds. With a null config the definition is stored without checking that
        // it exists.
        if (config != nullptr && config->m_typeNames.count(definition) == 0) {
            throw std::runtime_error("Can't find a type in loaded type files: " + definition);
        }
        // emplace keeps the first entry, so a repeated name is only warned about, even when its
        // definition differs. Repeated groups and endpoints, by contrast, throw.
        if (domainInfo.registeredTypes.emplace(typeName, definition).second) {
            ZLOG_DEBUG << "Mapped typeName - " << typeName << " To typeDefinition - " << definition;
        } else {
            ZLOG_WARNING << "Duplicate typeName-typeDef pair was found";
        }
    }
}

// The configuration is not needed here: a topic can reach a definition only through
// registeredTypes, whose entries were checked against it on insertion.
void XMLParser::MapTopicNameToTypeDef(DomainInfo& domainInfo, const pugi::xml_node& domain, EngineDDSConfig*) {
    ZLOG_DEBUG << "MapTopicNameToTypeDef";
    for (const pugi::xml_node& topic : domain.children("topic")) {
        const std::string topicName = Attribute(topic, "name");
        if (topicName.empty()) {
            throw std::runtime_error("Found a null topicName in loaded DDS participant xml");
        }
        const std::string typeRef = Attribute(topic, "register_type_ref");
        if (typeRef.empty()) {
            throw std::runtime_error("Found a with typeRefName with Null name. Make sure DDS configuration files are "
                                     "defined correctly");
        }
        const auto registered = domainInfo.registeredTypes.find(typeRef);
        if (registered == domainInfo.registeredTypes.end()) {
            throw std::runtime_error("Can't find a matching TypeName to TypeRefName - " + typeRef +
                                     ". Need to add to xml a tag <register_type name=" + typeRef +
                                     " type_ref=" + typeRef + "/>");
        }
        // Stores the definition, collapsing one level of naming. With "T" registered for "M::S", a
        // topic "Pos" referring to "T" is stored as "Pos" -> "M::S". The first topic of a given
        // name wins.
        if (domainInfo.topicTypes.emplace(topicName, registered->second).second) {
            ZLOG_DEBUG << "Mapped topicName - " << topicName << " To typeDefinition - " << registered->second;
        } else {
            ZLOG_WARNING << "Duplicate typeName were found";
        }
    }
}

void XMLParser::MapDDSEndpoints(DomainInfo& domainInfo, const pugi::xml_node& participant, EngineDDSConfig* config) {
    ZLOG_DEBUG << "MapDDSEndpoints";
    // One set per side, so a publisher and a subscriber may have the same name while two
    // publishers may not.
    std::set<std::string> publishers;
    std::set<std::string> subscribers;
    for (const pugi::xml_node& child : participant.children()) {
        if (IsElement(child, "participant_qos")) {
            CheckQos(child, config, "Cannot find participant base_name qos profile - '", "'");
        } else if (IsElement(child, kReaderSide.groupElement)) {
            MapEndpointGroup(domainInfo, domainInfo.dataReaders, child, subscribers, config, kReaderSide);
        } else if (IsElement(child, kWriterSide.groupElement)) {
            MapEndpointGroup(domainInfo, domainInfo.dataWriters, child, publishers, config, kWriterSide);
        }
    }
}
