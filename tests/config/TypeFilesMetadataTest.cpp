// The metadata walk of type files: comments, module-qualified keys, member attributes, constants, enumerators,
// unions, includes and the ROS 2 constants listing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/EngineDDSConfig.h"
#include "config/XMLParser.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A scratch folder of type files walked into one configuration, as the loader walks them.
class TypeFilesMetadata : public ::testing::Test {
protected:
    // Wraps the body in a types root and creates parent folders, so names such as
    // "shared/units.xml" work. The stream is a temporary, closed at the end of its statement, so
    // the file is complete before anyone reads it.
    fs::path Write(const std::string& name, const std::string& body) {
        const fs::path path = m_scratch.Path() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "<?xml version=\"1.0\"?>\n<types>\n" << body << "\n</types>\n";
        return path;
    }

    // Passes the file together with the base folder that includes are resolved against. Results of
    // several walks add up in m_config. A path that was walked before is skipped, so a test that
    // walks a second document has to give it another name.
    fs::path Walk(const std::string& body, const std::string& name = "t.xml") {
        const fs::path path = Write(name, body);
        XMLParser::ExtractTypeFilesInfo({path, m_scratch.Path()}, &m_config);
        return path;
    }

    // The walk's failure text, or "" when it succeeds.
    std::string WalkFailure(const std::string& body) {
        // Only std::runtime_error is turned into text. Whatever the walk stored before it failed
        // stays in m_config.
        try {
            Walk(body);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    }

    // Builds the path as text for expected messages and does not create the file.
    std::string File(const std::string& name = "t.xml") const { return (m_scratch.Path() / name).string(); }

    // Keys are "Type.member", or the bare type name for a type's own entry, with modules in front.
    // A missing key makes at() throw, which fails the test instead of yielding an empty entry.
    const DDSXmlMetadata& Member(const std::string& key) const { return m_config.TypeFilesMetadataMap.at(key); }

    ScratchDirectory m_scratch;
    EngineDDSConfig m_config{Zendrix::EngineOperationMode::TYPE_INTROSPECTION, {}, -1, "", false};
};

} // namespace

TEST_F(TypeFilesMetadata, CommentRightBeforeAnElementAttachesVerbatim) {
    Walk(R"(<!-- a struct with blanks  -->
      <struct name="Commented"><member name="x" type="int32"/></struct>
      <!--lost-->
      <module name="m">
        <struct name="AfterModule"><member name="x" type="int32"/></struct>
      </module>
      <!--first--><!--second-->
      <struct name="TwoComments">
        <directive kind="copyC">from a directive</directive>
        <member name="x" type="int32"/>
        <member name="y" type="int32"/>
      </struct>)");
    // The blanks inside the comment are kept: one in front and two behind.
    EXPECT_EQ(Member("Commented").userComment, " a struct with blanks  ");
    EXPECT_EQ(Member("Commented.x").userComment, "");
    // The comment stands before the module, not before the struct inside it, and is not handed
    // down.
    EXPECT_EQ(Member("m::AfterModule").userComment, "");
    // Of two comments in a row only the nearer one is attached.
    EXPECT_EQ(Member("TwoComments").userComment, "second");
    // A copyC directive counts like a comment for the element that follows it. It applies to x
    // alone, because y has x in front of it.
    EXPECT_EQ(Member("TwoComments.x").userComment, "from a directive");
    EXPECT_EQ(Member("TwoComments.y").userComment, "");
}

TEST_F(TypeFilesMetadata, KeysAreQualifiedByTheEnclosingModules) {
    Walk(R"(<module name="a">
        <module name="b">
          <struct name="S"><member name="x" type="int32"/></struct>
        </module>
        <struct name="U"><member name="y" type="int32"/></struct>
      </module>
      <struct name="T"><member name="z" type="int32"/></struct>
      <module name="c"><const name="K" type="int32" value="3"/></module>)");
    // Names come out in character order, not document order: the capital T sorts before a, and
    // a::U before a::b::S because U sorts before b.
    EXPECT_THAT(m_config.m_typeNames, ElementsAre("T", "a::U", "a::b::S"));
    EXPECT_EQ(m_config.TypeFilesMetadataMap.count("a::b::S.x"), 1u);
    EXPECT_EQ(m_config.TypeFilesMetadataMap.count("a::U.y"), 1u);
    EXPECT_EQ(m_config.TypeFilesMetadataMap.count("T.z"), 1u);
    // The constant is stored under its qualified name in a map of its own and adds nothing to the
    // type lists.
    EXPECT_EQ(m_config.ddsConstantsMap.at("c::K"), "3");
    ASSERT_EQ(m_config.m_typesBasicInfo.size(), 3u);
    // Unlike m_typeNames, this list keeps document order, so the first struct walked is at index
    // 0.
    EXPECT_EQ(m_config.m_typesBasicInfo[0].name, "S");
    EXPECT_EQ(m_config.m_typesBasicInfo[0].fullName, "a::b::S");
}

// Included files are not validated, so a module may be the document's root.
TEST_F(TypeFilesMetadata, ModuleAsTheDocumentRootScopesItsContent) {
    // Written by hand because Write() would put a types element around the module. The trailing
    // comment adds a second node at document level, which must not disturb the walk.
    const fs::path path = m_scratch.Path() / "root.xml";
    std::ofstream(path) << R"(<module name="r"><struct name="S"><member name="x" type="int32"/></struct></module>
      <!--after the root-->)";
    XMLParser::ExtractTypeFilesInfo({path, m_scratch.Path()}, &m_config);
    EXPECT_THAT(m_config.m_typeNames, ElementsAre("r::S"));
    EXPECT_EQ(m_config.TypeFilesMetadataMap.count("r::S.x"), 1u);
}

TEST_F(TypeFilesMetadata, NestedStructsAreMarkedByTopLevelOrNested) {
    // Without attributes a struct is not nested. topLevel set to false or 0 marks it as nested,
    // and so does nested set to true or 1.
    Walk(R"(<struct name="A"/><struct name="B" topLevel="false"/><struct name="C" topLevel="0"/>
      <struct name="D" nested="true"/><struct name="E" nested="1"/><struct name="F" nested="TRUE"/>
      <struct name="G" topLevel="true"/>)");
    std::vector<bool> nested;
    for (const Zendrix::TypeBasicInfo& info : m_config.m_typesBasicInfo) {
        nested.push_back(info.isNested);
    }
    // The values follow A to G. F stays false because the upper-case TRUE is not recognised, and G
    // because topLevel="true" only states the default.
    EXPECT_THAT(nested, ElementsAre(false, true, true, true, true, false, false));
}

TEST_F(TypeFilesMetadata, MemberNamingATypedefTakesItsKindAndAttributes) {
    Walk(R"(<module name="m">
        <!--bounded count-->
        <typedef name="Count" type="int32" max="10" unit="items"/>
        <struct name="S">
          <member name="plain" type="nonBasic" nonBasicTypeName="Count"/>
          <!--own-->
          <member name="own" type="nonBasic" nonBasicTypeName="m::Count" max="5" unit="pieces"/>
        </struct>
      </module>)");
    const DDSXmlMetadata& plain = Member("m::S.plain");
    // This is the kind that int32 maps to, taken from the typedef since the member itself only
    // says nonBasic.
    EXPECT_EQ(plain.typeKind, 0x4005);
    EXPECT_EQ(plain.max, "10");
    EXPECT_EQ(plain.unit, "items");
    EXPECT_EQ(plain.userComment, "bounded count");
    // The short name Count was resolved from inside module m and is stored in qualified form.
    EXPECT_EQ(plain.nonBasicTypeName, "m::Count");
    // A typedef of a primitive leaves the member basic, in contrast to a member that names a
    // struct or union.
    EXPECT_TRUE(plain.isBasicType);
    const DDSXmlMetadata& own = Member("m::S.own");
    // The member's own limit and unit replace those of the typedef.
    EXPECT_EQ(own.max, "5");
    EXPECT_EQ(own.unit, "pieces");
    // Comments are the exception: both are kept, the member's first, joined by " ; ".
    EXPECT_EQ(own.userComment, "own ; bounded count");
}

TEST_F(TypeFilesMetadata, MemberNamingAStructOrUnionIsNotBasic) {
    Walk(R"(<!--point--><struct name="P"><member name="x" type="float64"/></struct>
      <union name="U"><discriminator type="int32"/><case><caseDiscriminator value="1"/>
        <member name="a" type="int32"/></case></union>
      <struct name="S">
        <member name="p" type="nonBasic" nonBasicTypeName="P"/>
        <member name="u" type="nonBasic" nonBasicTypeName="U"/>
      </struct>)");
    EXPECT_FALSE(Member("S.p").isBasicType);
    // The struct's comment is inherited even though the member is not basic. As the member has
    // none of its own, no separator appears.
    EXPECT_EQ(Member("S.p").userComment, "point");
    EXPECT_FALSE(Member("S.u").isBasicType);
    // The union has an entry under its own name, although it is left out of m_typesBasicInfo.
    EXPECT_FALSE(Member("U").isBasicType);
    EXPECT_EQ(m_config.m_typesBasicInfo.size(), 2u); // unions get none
}

TEST_F(TypeFilesMetadata, UnionCommentsAreKeptForMembersAndAnAdjacentDiscriminator) {
    Walk(R"(<union name="Plain"><discriminator type="int32"/>
        <case><caseDiscriminator value="1"/><member name="a" type="int32"/></case></union>
      <module name="m"><union name="U">
        <!--selects the case-->
        <discriminator type="int32"/>
        <case><caseDiscriminator value="1"/>
          <!--first case-->
          <member name="a" type="int32"/></case>
      </union></module>)");
    // A discriminator gets an entry only when a comment stands right before it, while a member
    // gets one in any case, possibly empty. Code reading this map has to allow for a missing
    // discriminator key.
    EXPECT_EQ(m_config.m_ddsUnionCommentsMap.count("Plain.discriminator"), 0u);
    EXPECT_EQ(m_config.m_ddsUnionCommentsMap.at("Plain.a"), "");
    EXPECT_EQ(m_config.m_ddsUnionCommentsMap.at("m::U.discriminator"), "selects the case");
    EXPECT_EQ(m_config.m_ddsUnionCommentsMap.at("m::U.a"), "first case");
}

TEST_F(TypeFilesMetadata, EnumeratorsRecordCommentsAndTheOneDefault) {
    Walk(R"(<module name="m"><!--colours--><enum name="Colour">
        <enumerator name="RED" value="1"/>
        <!--the usual one-->
        <enumerator name="GREEN" defaultLiteral="1"/>
        <enumerator name="BLUE" defaultLiteral="TRUE"/>
      </enum></module>)");
    // The comment of the enum itself is kept in TypedefsMetadataMap; EnumsMetadataMap is keyed by
    // enumerator, as "m::Colour.RED".
    EXPECT_EQ(m_config.TypedefsMetadataMap.at("m::Colour").userComment, "colours");
    EXPECT_FALSE(m_config.EnumsMetadataMap.at("m::Colour.RED").isDefault);
    EXPECT_TRUE(m_config.EnumsMetadataMap.at("m::Colour.GREEN").isDefault);
    EXPECT_EQ(m_config.EnumsMetadataMap.at("m::Colour.GREEN").userComment, "the usual one");
    // defaultLiteral="TRUE" does not count as set. If it did, GREEN and BLUE would both be
    // defaults and the walk would throw.
    EXPECT_FALSE(m_config.EnumsMetadataMap.at("m::Colour.BLUE").isDefault);
}

TEST_F(TypeFilesMetadata, AttributeValuesAreResolved) {
    Walk(R"(<module name="m">
        <const name="LOW" type="int32" value="-5"/>
        <const name="NAME" type="string" value="x"/>
        <struct name="S">
          <member name="on" type="boolean" default="true"/>
          <member name="off" type="boolean" default="False"/>
          <member name="level" type="int32" min="LOW" max="12" default="-2" unit="m/s"/>
          <member name="label" type="string" default="LOW"/>
          <member name="tag" type="int32" optional="true" key="false"/>
          <member name="id" type="int32" key="true"/>
        </struct>
      </module>)");
    // Boolean words are stored as "1" and "0", and the capital F of False is accepted.
    EXPECT_EQ(Member("m::S.on").defaultValue, "1");
    EXPECT_EQ(Member("m::S.off").defaultValue, "0");
    // LOW is not a number, so it is looked up as the constant m::LOW and replaced by its value.
    // The range check then sees -5 <= -2 <= 12, which passes.
    EXPECT_EQ(Member("m::S.level").min, "-5");
    EXPECT_EQ(Member("m::S.level").max, "12");
    EXPECT_EQ(Member("m::S.level").defaultValue, "-2");
    EXPECT_EQ(Member("m::S.level").unit, "m/s");
    EXPECT_EQ(Member("m::S.level").typeKind, 0x4005);
    EXPECT_EQ(Member("m::S.label").defaultValue, "LOW"); // strings are taken as written
    EXPECT_EQ(Member("m::S.label").typeKind, 0x8206);
    // An explicit key="false" does not clash with optional; only a true key does.
    EXPECT_TRUE(Member("m::S.tag").isOptional);
    EXPECT_FALSE(Member("m::S.id").isOptional);
}

TEST_F(TypeFilesMetadata, InconsistentDocumentsFailWithTheirReason) {
    struct Case {
        std::string body;
        std::string message; // {f} stands for the file
    };
    // A member without a default is checked as if it were 0: min="1" fails because 0 < 1, and
    // max="-1" because 0 > -1. An optional member escapes that rule but still needs min <= max, so
    // 3 and 2 fail. The case of member y, where 7 exceeds the typedef's limit of 5, spells out its
    // own text because that message is worded differently.
    const std::string notInRange = " (file: {f}) min / max / defaultValue attributes are not in range. Should be "
                                   "minValue <= defaultValue <= maxValue. Also, default notation is not applicable "
                                   "of optional members";
    // A default that is neither a number nor a boolean word is treated as a constant name,
    // qualified by the module, which is why "yes" is reported as m::yes. Structs and unions share
    // one set of names, so U cannot be both. Union members share one scope across all cases, so a
    // second "a" fails even under another case value.
    const std::vector<Case> cases{
        {R"(<struct name="S"><member name="x" type="int16" min="1"/></struct>)", "field/member/typedef x" + notInRange},
        {R"(<struct name="S"><member name="x" type="int32" optional="true" default="1"/></struct>)",
         "field/member/typedef x" + notInRange},
        {R"(<struct name="S"><member name="x" type="int32" optional="1" min="3" max="2"/></struct>)",
         "field/member/typedef x" + notInRange},
        {R"(<struct name="S"><member name="x" type="uint8" max="300"/></struct>)", ""}, // 300 keeps its low byte: 44
        {R"(<typedef name="Small" type="int16" max="-1"/>)", "field/member/typedef Small" + notInRange},
        {R"(<typedef name="T" type="int32" max="5" default="1"/><struct name="S">
            <member name="x" type="nonBasic" nonBasicTypeName="T" default="4"/>
            <member name="y" type="nonBasic" nonBasicTypeName="T" default="7"/></struct>)",
         "field/member/typedef y (file: {f}) min / max / defaultValue attributes are not in range.Should be "
         "minValue <= defaultValue <= maxValue. Also, default notation is not applicable for optional members"},
        {R"(<struct name="S"><member name="x" type="int32" default="FOO"/></struct>)",
         "Cannot find constant in ddsConstantsMap: FOO for member x"},
        {R"(<module name="m"><struct name="S"><member name="x" type="boolean" default="yes"/></struct></module>)",
         "Cannot find constant in ddsConstantsMap: m::yes for member m::x"},
        {R"(<module name="m"><struct name="S"><member name="x" type="nonBasic" nonBasicTypeName="Missing"/>
            </struct></module>)",
         "No type found for nonBasicType: m::Missing in file {f}"},
        {R"(<module name="m"><struct name="S"><member name="x" type="int32" nonBasicTypeName="Other"/>
            </struct></module>)",
         "Member m::x in struct m::S cannot have a basic type definition and a nonBasicTypeName definition. File {f}"},
        {R"(<struct name="S"><member name="x" type="int32" key="1" optional="true"/></struct>)",
         "member x (file: {f}) cannot be key and optional."},
        {R"(<enum name="E"><enumerator name="A" defaultLiteral="true"/><enumerator name="B" defaultLiteral="1"/>
            </enum>)",
         " enum E has more than 1 enumerator without defaultLiteral flag: B .Cannot process file."},
        {R"(<const name="C" value="1"/><const name="C" value="2"/>)", "const allready exists C . File {f}"},
        {R"(<struct name="S"/><struct name="S"/>)", "struct allready exists S . File {f}"},
        {R"(<struct name="U"/><union name="U"/>)", "union allready exists U . File {f}"},
        {R"(<enum name="E"/><enum name="E"/>)", "enum allready exists E . File {f}"},
        {R"(<enum name="E"><enumerator name="A"/><enumerator name="A"/></enum>)",
         "enumerator allready exists E.A . File {f}"},
        {R"(<typedef name="T" type="int32"/><typedef name="T" type="int32"/>)", "typedef allready exists T . File {f}"},
        {R"(<struct name="S"><member name="x" type="int32"/><member name="x" type="int32"/></struct>)",
         "member allready exists S.x . File {f}"},
        {R"(<union name="U"><discriminator type="int32"/><case><caseDiscriminator value="1"/>
            <member name="a" type="int32"/></case><case><caseDiscriminator value="2"/>
            <member name="a" type="int32"/></case></union>)",
         "union member allready exists U.a . File {f}"},
        {R"(<include file="absent.xml"/>)", "included file {d}/absent.xml doesn't exist"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.body);
        // Destroys the config and builds a new one in the same storage, so that no case sees
        // another's state. The cases reuse names such as S, and all are written to t.xml, which
        // would be skipped as already loaded after the first case. The fixture later destroys the
        // rebuilt object as usual.
        m_config.~EngineDDSConfig();
        new (&m_config) EngineDDSConfig(Zendrix::EngineOperationMode::TYPE_INTROSPECTION, {}, -1, "", false);
        std::string expected = test.message;
        for (const auto& [marker, text] : {std::pair<std::string, std::string>{"{f}", File()},
                                           std::pair<std::string, std::string>{"{d}", m_scratch.Path().string()}}) {
            // Each search starts again from the front, so the loop ends only because the inserted
            // paths do not contain the marker.
            for (size_t at = expected.find(marker); at != std::string::npos; at = expected.find(marker)) {
                expected.replace(at, marker.size(), text);
            }
        }
        // An empty expected message means that the walk has to succeed, as in the uint8 case.
        EXPECT_EQ(WalkFailure(test.body), expected);
    }
}

TEST_F(TypeFilesMetadata, OptionalMemberWithADefaultIsLoggedAsAnError) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    // This document makes the walk throw. WalkFailure absorbs the exception so that the log can
    // still be counted, and its text is ignored here because the table above checks it.
    WalkFailure(R"(<struct name="S"><member name="x" type="int32" optional="true" default="1"/></struct>)");
    EXPECT_EQ(log.Count("error", "default notation is not applicable of optional memebers"), 1u);
}

TEST_F(TypeFilesMetadata, AFileIsWalkedOnceAndAStructDefinedTwiceAcrossFilesFails) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    Walk(R"(<struct name="S"><member name="x" type="int32"/></struct>)", "a.xml");
    // The folder has to exist, since a path through "sub/.." does not resolve without it on every
    // platform.
    fs::create_directories(m_scratch.Path() / "sub");
    // Names the same file by another spelling, so the check for loaded files cannot be a plain
    // comparison of path text. A second walk would fail on the duplicate S.
    XMLParser::ExtractTypeFilesInfo({m_scratch.Path() / "sub" / ".." / "a.xml", m_scratch.Path()}, &m_config);
    // The logged path is the one passed in, with its ".." still in place, and is wrapped in
    // quotes.
    EXPECT_EQ(log.Count("debug", "begin file \"" + (m_scratch.Path() / "sub" / ".." / "a.xml").string() +
                                     "\" already loaded"),
              1u);
    EXPECT_EQ(m_config.m_typesBasicInfo.size(), 1u);
    try {
        // A new path with a known struct name is walked and fails, because names are remembered
        // across files for as long as the config lives.
        Walk(R"(<struct name="S"/>)", "b.xml");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "struct allready exists S . File " + File("b.xml"));
    }
}

TEST_F(TypeFilesMetadata, IncludesAreWalkedAgainstTheBaseFolder) {
    // Only written here. It is read when the walk reaches it through more.xml, two includes deep.
    Write("shared/units.xml", R"(<const name="N" value="4"/><struct name="Unit"><member name="u" type="int8"/></struct>)");
    // The nested include names its target from the base folder, not from the folder of the file that includes it.
    Write("shared/more.xml", R"(<include file="shared/units.xml"/><struct name="More"/>)");
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    // An empty file attribute is skipped with a warning, whereas a named file that is absent makes
    // the walk throw. The includes stand before S, so Unit and the constant N are known by the
    // time its member needs them.
    Walk(R"(<include file=""/><include file="shared/more.xml"/>
      <struct name="S"><member name="u" type="nonBasic" nonBasicTypeName="Unit" default="N"/></struct>)");
    EXPECT_EQ(log.Count("warning", "Include file not defined in include notation. Skipping file loading.\"" + File() +
                                       "\""),
              1u);
    EXPECT_THAT(m_config.m_typeNames, ElementsAre("More", "S", "Unit"));
    // The default N is resolved through a constant that comes from an included file.
    EXPECT_EQ(Member("S.u").defaultValue, "4");
    // Included files are recorded as well: t.xml, shared/more.xml and shared/units.xml.
    EXPECT_EQ(m_config.m_loadedTypeFiles.size(), 3u);
}

TEST_F(TypeFilesMetadata, UnreadableFileFailsWithTheParsersReason) {
    const fs::path path = m_scratch.Path() / "broken.xml";
    // Written directly because Write() would add a closing types tag. The text has 15 characters,
    // and the expected offset 14 is the last of them, counted from 0.
    std::ofstream(path) << "<types><struct>";
    try {
        XMLParser::ExtractTypeFilesInfo({path, m_scratch.Path()}, &m_config);
        FAIL();
    } catch (const std::runtime_error& e) {
        // The part after " : " is pugixml's own description and offset, so a different version of
        // the library could change it.
        EXPECT_EQ(std::string(e.what()), "error parsing dds type file (skipping file parsing) " + path.string() +
                                             " : Start-end tags mismatch at byte offset 14");
    }
}

TEST_F(TypeFilesMetadata, ROS2ConstantsAreListedOnTheFirstByteMemberOfTheirStruct) {
    // The constants module is named after the struct, Foo_ plus Constants, and is a sibling of it
    // in the same module. It comes first, so its values are recorded before the struct's members
    // are walked.
    const std::string body = R"(<module name="pkg"><module name="msg">
        <module name="Foo_Constants">
          <const name="A" type="uint8" value="1"/>
          <const name="B" type="uint8" value="2"/>
        </module>
        <struct name="Foo_">
          <!--mode-->
          <member name="mode" type="byte"/>
          <member name="other" type="byte"/>
          <member name="count" type="int32"/>
        </struct>
      </module></module>)";
    // Has to be set before the walk, which builds the member comments as it goes.
    m_config.m_parseROS2Constants = true;
    Walk(body);
    // The listing is appended to the member's own comment with no separator, giving "modeROS2",
    // and each constant takes one line of the form name = value.
    EXPECT_EQ(Member("pkg::msg::Foo_.mode").userComment,
              "modeROS2 constants under namespace pkg::msg::Foo_Constants:\nA = 1\nB = 2\n");
    // The second byte member gets nothing, so the listing appears once per struct.
    EXPECT_EQ(Member("pkg::msg::Foo_.other").userComment, "");
    EXPECT_EQ(Member("pkg::msg::Foo_.count").userComment, "");

    // A separate config is needed for the counter-check: it has the switch at its initial value
    // and holds none of the names the first walk recorded.
    EngineDDSConfig withoutSwitch(Zendrix::EngineOperationMode::TYPE_INTROSPECTION, {}, -1, "", false);
    XMLParser::ExtractTypeFilesInfo({Write("u.xml", body), m_scratch.Path()}, &withoutSwitch);
    EXPECT_EQ(withoutSwitch.TypeFilesMetadataMap.at("pkg::msg::Foo_.mode").userComment, "mode");
}

TEST(ConvertTypeDefToEnumDef, MapsEveryDDSXmlTypeNameToItsKind) {
    // Several spellings share a kind, for example byte, octet, uint8 and int8. Names have to match
    // exactly, so Int32 and "int32 " with a trailing blank give 0. nonBasic gives 0 too, so the
    // result alone does not tell it from an unknown name.
    const std::vector<std::pair<std::string, int32_t>> table{
        {"boolean", 0x4001}, {"byte", 0x4002},     {"octet", 0x4002},         {"uint8", 0x4002},
        {"int8", 0x4002},    {"int16", 0x4003},    {"short", 0x4003},         {"uint16", 0x4004},
        {"unsignedShort", 0x4004}, {"int32", 0x4005}, {"long", 0x4005},      {"char32", 0x4005},
        {"uint32", 0x4006},  {"unsignedLong", 0x4006}, {"int64", 0x4007},    {"longLong", 0x4007},
        {"uint64", 0x4008},  {"unsignedLongLong", 0x4008}, {"float32", 0x4009}, {"float", 0x4009},
        {"float64", 0x400A}, {"double", 0x400A},   {"float128", 0x400B},      {"longDouble", 0x400B},
        {"char8", 0x400C},   {"char", 0x400C},     {"char16", 0x400D},        {"wchar", 0x400D},
        {"string", 0x8206},  {"wstring", 0x8208},  {"nonBasic", 0},           {"", 0},
        {"Int32", 0},        {"int32 ", 0},
    };
    for (const auto& [name, kind] : table) {
        EXPECT_EQ(XMLParser::ConvertTypeDefToEnumDef(name), kind) << name;
    }
}

TEST(CheckRangesValidity, ComparesMinDefaultAndMaxAsTheKindsValues) {
    struct Case {
        int32_t kind;
        // Rows give max before the default value, while the failure text prints min, default, max.
        std::string min, max, defaultValue;
        // An optional member must not have a default, as the last row shows. It gets no implied
        // one either: the range 2 to 3 passes although 0 lies outside it.
        bool optional;
        bool valid;
    };
    // Kind 0 and the two string kinds are accepted unchecked, even with min 9 and max 1. Other
    // kinds compare by value: for 0x4002, default 9 is below min 10, although as text "9" would
    // sort after "10". A missing default counts as zero, so min 0.5 alone fails. The largest
    // unsigned values have to be read at full width, or they would turn negative.
    const std::vector<Case> cases{
        {0, "9", "1", "", false, true},
        {0x8206, "9", "1", "5", true, true},
        {0x8208, "9", "1", "", false, true},
        {0x4001, "", "", "1", false, true},
        {0x4001, "1", "", "", false, false}, // the implied default false is below min
        {0x4002, "", "", "", false, true},
        {0x4002, "10", "", "9", false, false},
        {0x4003, "1", "", "", false, false},
        {0x4003, "-3", "3", "-3", false, true},
        {0x4004, "", "65535", "65535", false, true},
        {0x4005, "-10", "-1", "-5", false, true},
        {0x4005, "-10", "-1", "0", false, false},
        {0x4006, "", "", "4294967295", false, true},
        {0x4007, "-9000000000", "0", "-8000000000", false, true},
        {0x4008, "", "", "18446744073709551615", false, true},
        {0x4009, "0", "1.5", "1.25", false, true},
        {0x4009, "0", "1.5", "1.75", false, false},
        {0x4009, "0", "1", "nan", false, true}, // a NaN is neither below nor above
        {0x400A, "-1e300", "1e300", "", false, true},
        {0x400B, "0.5", "", "", false, false},
        {0x400C, "A", "Z", "B", false, true}, // characters are given as one character each
        {0x400C, "a", "", "", false, false},
        {0x400D, "1", "", "", false, false},
        {0x4005, "3", "2", "", true, false},
        {0x4005, "2", "3", "", true, true},
        {0x4005, "", "", "1", true, false},
    };
    for (const Case& test : cases) {
        // Built anew for each case, so an empty column really means an unset attribute.
        DDSXmlMetadata metadata;
        metadata.min = test.min;
        metadata.max = test.max;
        metadata.defaultValue = test.defaultValue;
        metadata.isOptional = test.optional;
        // Hex output shows the kind in the same form as in the table.
        EXPECT_EQ(XMLParser::CheckRangesValidity(metadata, "x", test.kind), test.valid)
            << std::hex << test.kind << " [" << test.min << ", " << test.defaultValue << ", " << test.max << "]";
    }
}

TEST(CheckRangesValidity, RefusesKindsThatAreNotPrimitives) {
    try {
        // An unsupported kind throws instead of returning false, so it cannot be mistaken for a
        // bad range. The message prints it in decimal: 0x8001 is 32768 + 1 = 32769.
        XMLParser::CheckRangesValidity(DDSXmlMetadata(), "x", 0x8001);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "MLParser::CheckRangesValidity. Non valid type provided 32769");
    }
}

TEST(DDSXmlMetadata, MergeKeepsOwnValuesAndTakesTheReferencedKind) {
    DDSXmlMetadata own;
    own.userComment = "own";
    own.max = "5";
    own.isOptional = true;
    own.nonBasicTypeName = "m::T";
    own.isBasicType = false;
    // Differs from the referenced kind on purpose: it is the one field set on both sides where the
    // right operand wins.
    own.typeKind = 0x4003;
    DDSXmlMetadata referenced;
    referenced.userComment = "referenced";
    referenced.min = "1";
    referenced.max = "9";
    referenced.unit = "m";
    referenced.defaultValue = "2";
    referenced.nonBasicTypeName = "other";
    referenced.typeKind = 0x4005;

    // The order of the operands matters: the member stands on the left and the type it names on
    // the right. min, unit and defaultValue are empty on the left and get filled in, while max is
    // set on both sides and stays 5.
    const DDSXmlMetadata merged = own + referenced;
    EXPECT_EQ(merged.userComment, "own ; referenced");
    EXPECT_EQ(merged.min, "1");
    EXPECT_EQ(merged.max, "5");
    EXPECT_EQ(merged.unit, "m");
    EXPECT_EQ(merged.defaultValue, "2");
    EXPECT_TRUE(merged.isOptional);
    // The name and isBasicType describe how the member was declared, so they come from the left
    // side.
    EXPECT_EQ(merged.nonBasicTypeName, "m::T");
    EXPECT_FALSE(merged.isBasicType);
    EXPECT_EQ(merged.typeKind, 0x4005);
    // With a comment on one side only, the result is that comment without the " ; " separator,
    // whichever side it is on.
    EXPECT_EQ((DDSXmlMetadata() + referenced).userComment, "referenced");
    EXPECT_EQ((own + DDSXmlMetadata()).userComment, "own");
}
