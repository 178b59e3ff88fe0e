// The engine's internal types: exactly the discovery and metadata types, with their members, order, bounds and
// enumerator values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "config/EngineDDSConfig.h"
#include "config/InternalTypesXml.h"

using ::testing::ElementsAre;
using platform::TypeKind;

namespace {

// An aggregate whose trailing fields have defaults, so a row may stop early: {"domain_id", I32}
// leaves bound at 0 and typeName empty. Fields are filled by position, so an enumeration or
// structure row has to write the 0 for bound before it can give its type name.
struct MemberRow {
    std::string name;
    TypeKind kind;
    uint32_t bound = 0;         // strings only
    std::string typeName = {};  // structures and enumerations only
};

// Pairs members with rows by position, so a reordered member fails even when the set of names is
// unchanged. Kind and count are asserted first because the loop indexes both sides by the same
// counter. A failed ASSERT returns from this helper only, and the calling test goes on to its next
// type.
void ExpectMembers(const platform::DynamicType& type, const std::vector<MemberRow>& rows) {
    SCOPED_TRACE(type.Name());
    ASSERT_EQ(type.Kind(), TypeKind::STRUCTURE);
    ASSERT_EQ(type.MemberCount(), rows.size());
    for (uint32_t i = 0; i < rows.size(); ++i) {
        // MemberAt is called with the row index plus one, so rows[0] is compared with MemberAt(1).
        const platform::StructMember& member = type.MemberAt(i + 1);
        SCOPED_TRACE(member.name);
        EXPECT_EQ(member.name, rows[i].name);
        EXPECT_EQ(member.type->Kind(), rows[i].kind);
        // A row has no field for these two flags: a key or optional member in any of the listed
        // structures is a failure.
        EXPECT_FALSE(member.isKey);
        EXPECT_FALSE(member.isOptional);
        // The bound is compared for strings alone. A bound written on a row of another kind would
        // be ignored without notice.
        if (rows[i].kind == TypeKind::STRING) {
            EXPECT_EQ(member.type->Bound(), rows[i].bound);
        }
        // An empty typeName skips the name check, so a structure or enumeration row without one
        // would be checked by kind only.
        if (!rows[i].typeName.empty()) {
            EXPECT_EQ(member.type->Name(), rows[i].typeName);
        }
    }
}

// Flattens the enumerators into name and ordinal pairs in the order the type lists them, so that
// one ElementsAre checks names, values, order and count together.
std::vector<std::pair<std::string, int32_t>> Enumerators(const platform::DynamicType& type) {
    std::vector<std::pair<std::string, int32_t>> result;
    for (const platform::EnumMember& enumerator : type.Enumerators()) {
        result.emplace_back(enumerator.name, enumerator.ordinal);
    }
    return result;
}

class InternalTypes : public ::testing::Test {
protected:
    // Runs before each test body, so the internal types are set up before Type() goes through
    // m_internalQosProvider.
    void SetUp() override { m_config.InitInternalTypes(); }

    // Tests dereference the result in the call itself, as in ExpectMembers(*Type("X"), ...). The
    // returned pointer is a temporary that lives until the end of that full expression, which
    // covers the whole check.
    platform::TypePtr Type(const std::string& name) const {
        return m_config.m_internalQosProvider->Type(platform::QosProvider::TYPE_LIBRARY, name);
    }

    EngineDDSConfig m_config{Zendrix::EngineOperationMode::PASSIVE_DYNAMIC_MONITORING, {}, -1, "", false};
};

constexpr TypeKind U64 = TypeKind::UINT64;
constexpr TypeKind I32 = TypeKind::INT32;
constexpr TypeKind U16 = TypeKind::UINT16;
constexpr TypeKind STR = TypeKind::STRING;

} // namespace

TEST_F(InternalTypes, DefinesExactlyElevenTypesInOrderAtGlobalScope) {
    // ElementsAre accepts no extra, missing or moved entry, so adding an internal type means
    // extending this list at the right place. A type inside a module would fail too, as none of
    // these names has a scope prefix.
    EXPECT_THAT(m_config.m_internalQosProvider->TypeNames(),
                ElementsAre("ParticipantDiscoveryType", "EndpointDiscoveryType", "SampleStateKind", "ViewStateKind",
                            "InstanceStateKind", "SampleInfoStruct", "CommonMetadataStruct", "IPHeaderStruct",
                            "UDPHeaderStruct", "PassiveMetadataStruct", "SampleMetadataStruct"));
}

TEST_F(InternalTypes, DiscoveryTypes) {
    ExpectMembers(*Type("ParticipantDiscoveryType"), {{"domain_id", I32},
                                                      {"entity_name", STR, 1000},
                                                      {"entity_guid", STR, 34},
                                                      {"product_version", STR, 100},
                                                      {"protocol_version", STR, 100}});
    ExpectMembers(*Type("EndpointDiscoveryType"), {{"entity_name", STR, 1000},
                                                   {"entity_guid", STR, 34},
                                                   {"topic_name", STR, 255},
                                                   {"type_name", STR, 255}});
}

TEST_F(InternalTypes, SampleStateEnumerations) {
    EXPECT_THAT(Enumerators(*Type("SampleStateKind")),
                ElementsAre(std::pair<std::string, int32_t>{"DDS_READ_SAMPLE_STATE", 1},
                            std::pair<std::string, int32_t>{"DDS_NOT_READ_SAMPLE_STATE", 2}));
    EXPECT_THAT(Enumerators(*Type("ViewStateKind")),
                ElementsAre(std::pair<std::string, int32_t>{"DDS_NEW_VIEW_STATE", 1},
                            std::pair<std::string, int32_t>{"DDS_NOT_NEW_VIEW_STATE", 2}));
    // The third value is 4, not 3, so an ordinal cannot be derived from the enumerator's position.
    // DDS state kinds are single bits that can be combined into a mask.
    EXPECT_THAT(Enumerators(*Type("InstanceStateKind")),
                ElementsAre(std::pair<std::string, int32_t>{"DDS_ALIVE_INSTANCE_STATE", 1},
                            std::pair<std::string, int32_t>{"DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE", 2},
                            std::pair<std::string, int32_t>{"DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE", 4}));
}

TEST_F(InternalTypes, SampleInfoStruct) {
    // The three enumeration members are checked by kind and by type name; the enumerators behind
    // those names are covered by SampleStateEnumerations. Both forms of each timestamp, microsec
    // and iso, are expected as 64-bit unsigned integers.
    ExpectMembers(*Type("SampleInfoStruct"),
                  {{"sample_state", TypeKind::ENUMERATION, 0, "SampleStateKind"},
                   {"view_state", TypeKind::ENUMERATION, 0, "ViewStateKind"},
                   {"instance_state", TypeKind::ENUMERATION, 0, "InstanceStateKind"},
                   {"source_timestamp_microsec", U64},
                   {"source_timestamp_iso", U64},
                   {"reception_timestamp_microsec", U64},
                   {"reception_timestamp_iso", U64},
                   {"publication_sequence_number", U64},
                   {"reception_sequence_number", U64},
                   {"instance_handle", STR, 34},
                   {"publication_handle", STR, 34},
                   {"disposed_generation_count", I32},
                   {"no_writers_generation_count", I32},
                   {"sample_rank", I32},
                   {"generation_rank", I32},
                   {"absolute_generation_rank", I32},
                   {"valid_data", TypeKind::BOOLEAN},
                   {"publication_virtual_guid", STR, 34},
                   {"publication_virtual_sequence_number", U64},
                   {"original_publication_virtual_guid", STR, 34},
                   {"original_publication_virtual_sequence_number", U64},
                   {"source_guid", STR, 34},
                   {"related_source_guid", STR, 34},
                   {"related_subscription_guid", STR, 34}});
}

TEST_F(InternalTypes, MetadataStructs) {
    ExpectMembers(*Type("CommonMetadataStruct"), {{"topic_name", STR, 255}, {"domain_id", I32}});
    // The exact kinds matter here: the two flags are BYTE rather than BOOLEAN, and ttl is a 16-bit
    // integer while version and tos are bytes.
    ExpectMembers(*Type("IPHeaderStruct"), {{"version", TypeKind::BYTE},
                                            {"header_length", TypeKind::UINT32},
                                            {"tos", TypeKind::BYTE},
                                            {"total_len", TypeKind::UINT32},
                                            {"identification", U16},
                                            {"dont_fragment_flag", TypeKind::BYTE},
                                            {"more_fragments_flag", TypeKind::BYTE},
                                            {"fragment_offset", U16},
                                            {"ttl", U16},
                                            {"crc", U16},
                                            {"src_ip", STR, 40},
                                            {"dst_ip", STR, 40}});
    ExpectMembers(*Type("UDPHeaderStruct"), {{"src_port", U16}, {"dst_port", U16}, {"length", U16}, {"crc", U16}});
    ExpectMembers(*Type("PassiveMetadataStruct"), {{"IPHeader", TypeKind::STRUCTURE, 0, "IPHeaderStruct"},
                                                   {"UDPHeader", TypeKind::STRUCTURE, 0, "UDPHeaderStruct"}});
    // Nested structures are matched by name only, so their content rests on the separate checks of
    // each named type. Member and type names differ: DDSSampleInfo has the type SampleInfoStruct.
    ExpectMembers(*Type("SampleMetadataStruct"),
                  {{"DDSSampleInfo", TypeKind::STRUCTURE, 0, "SampleInfoStruct"},
                   {"CommonMetadata", TypeKind::STRUCTURE, 0, "CommonMetadataStruct"},
                   {"PassiveMetadata", TypeKind::STRUCTURE, 0, "PassiveMetadataStruct"}});
}

TEST(InternalTypesXml, IsADdsDocumentWithTheSchemaInstanceNamespaceAndItsTwoComments) {
    pugi::xml_document document;
    const std::string text(InternalTypesXml());
    // pugixml drops comments by default. Without parse_comments the previous_sibling() checks at
    // the end would find no comment node.
    ASSERT_TRUE(document.load_string(text.c_str(), pugi::parse_default | pugi::parse_comments));
    const pugi::xml_node dds = document.document_element();
    EXPECT_STREQ(dds.name(), "dds");
    EXPECT_STREQ(dds.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
    const pugi::xml_node types = dds.child("types");
    // Counts the types elements, since child("types") would return the first one and hide a
    // second.
    EXPECT_EQ(std::distance(dds.children("types").begin(), dds.children("types").end()), 1);
    // A missing child comes back as a null node, which tests as false; a module here would put
    // types outside the global scope.
    EXPECT_FALSE(types.child("module"));
    // Each comment stands right before the first struct or enum it introduces.
    EXPECT_STREQ(types.child("struct").previous_sibling().value(), "DDS RTPS Types");
    // child() gives the first enum, and its previous sibling must be the comment itself: an
    // element node has an empty value(), so an element placed between the two fails the
    // comparison.
    EXPECT_STREQ(types.child("enum").previous_sibling().value(), "DDS Sample Metadata");
}
