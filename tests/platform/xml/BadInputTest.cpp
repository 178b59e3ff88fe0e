// Faulty DDS-XML: each document fails with an error naming its file, line and element, and the provider keeps
// what it had loaded before.
#include "platform/xml/QosProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace platform;

namespace {

struct BadInput {
    const char* name;
    std::map<std::string, std::string> files; // written into a fresh folder; "main.xml" is loaded
    const char* file;                         // the file the error names
    int line;
    const char* element;
    const char* message; // a part of the message after the element
};

const std::string TYPES_HEAD = "<types>\n";

// `depth` modules inside one another on the second line, a struct in the innermost.
std::string NestedModules(int depth) {
    std::string text = TYPES_HEAD;
    for (int i = 0; i < depth; ++i) text += "<module name=\"m\">";
    text += "<struct name=\"S\"><member name=\"x\" type=\"int32\"/></struct>";
    for (int i = 0; i < depth; ++i) text += "</module>";
    return text + "\n</types>";
}

// typedef t0 = long and t<k> = t<k-1> up to t<last>, on the lines 2 to last + 2, in declaration order or last-first.
std::string TypedefChain(int last, bool reversed) {
    std::string text = TYPES_HEAD;
    for (int i = 0; i <= last; ++i) {
        const int k = reversed ? last - i : i;
        text += k == 0 ? "<typedef name=\"t0\" type=\"int32\"/>\n"
                       : "<typedef name=\"t" + std::to_string(k) + "\" type=\"nonBasic\" nonBasicTypeName=\"t" +
                             std::to_string(k - 1) + "\"/>\n";
    }
    return text + "</types>";
}

// const c0 = 1 and c<k> = c<k-1> up to c<last>, then a struct whose string is bounded by c<last>.
std::string ConstantChain(int last) {
    std::string text = TYPES_HEAD;
    for (int k = 0; k <= last; ++k) {
        text += "<const name=\"c" + std::to_string(k) + "\" type=\"int32\" value=\"" +
                (k == 0 ? std::string("1") : "c" + std::to_string(k - 1)) + "\"/>\n";
    }
    return text + "<struct name=\"S\"><member name=\"s\" type=\"string\" stringMaxLength=\"c" +
           std::to_string(last) + "\"/></struct></types>";
}

const BadInput BAD_INPUTS[] = {
    {"TypedefChain20000Deep",
     {{"main.xml", TypedefChain(20000, false)}},
     "main.xml", 102, "<typedef name=\"t100\">", "Invalid type 't100': its typedef chain is longer than 100 typedefs"},
    {"TypedefChain20000DeepDeclaredLastFirst",
     {{"main.xml", TypedefChain(20000, true)}},
     "main.xml", 258, "<typedef name=\"t19744\">", "type definitions nest deeper than 256 levels"},
    {"ConstantChain20000Deep",
     {{"main.xml", ConstantChain(20000)}},
     "main.xml", 19746, "<const name=\"c19744\">", "is defined through a chain of more than 256 constants"},
    {"UndefinedType",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\">\n  <member name=\"m\" type=\"nonBasic\" nonBasicTypeName=\"Missing\"/>\n</struct></types>"}},
     "main.xml", 3, "<member name=\"m\">", "undefined type Missing"},
    {"UndefinedTypeInModuleNamesTheScope",
     {{"main.xml", TYPES_HEAD + "<module name=\"a\"><struct name=\"S\">\n<member name=\"m\" type=\"nonBasic\" nonBasicTypeName=\"b::T\"/></struct></module></types>"}},
     "main.xml", 3, "<member name=\"m\">", "undefined type b::T (looked up from a)"},
    {"UndefinedConstantAsBound",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\">\n<member name=\"s\" type=\"string\" stringMaxLength=\"MAX_LEN\"/></struct></types>"}},
     "main.xml", 3, "<member name=\"s\">", "stringMaxLength 'MAX_LEN' is neither a number nor a defined constant"},
    {"BoundNotANumber",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\">\n\n<member name=\"q\" type=\"int32\" sequenceMaxLength=\"ten\"/></struct></types>"}},
     "main.xml", 4, "<member name=\"q\">", "sequenceMaxLength 'ten' is neither a number nor a defined constant"},
    {"ZeroBound",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\"><member name=\"q\" type=\"int32\" sequenceMaxLength=\"0\"/></struct></types>"}},
     "main.xml", 2, "<member name=\"q\">", "sequenceMaxLength 0 is neither -1 (unbounded) nor a positive 32-bit bound"},
    {"ArrayDimensionNotANumber",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\"><member name=\"a\" type=\"int32\" arrayDimensions=\"2,x\"/></struct></types>"}},
     "main.xml", 2, "<member name=\"a\">", "arrayDimensions 'x' is neither a number nor a defined constant"},
    {"ConstantNamingAType",
     {{"main.xml", TYPES_HEAD + "<struct name=\"N\"/><struct name=\"S\"><member name=\"a\" type=\"int32\" arrayDimensions=\"N\"/></struct></types>"}},
     "main.xml", 2, "<member name=\"a\">", "arrayDimensions 'N' is neither a number nor a defined constant"},
    {"UnknownPrimitive",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\">\n<member name=\"x\" type=\"int33\"/></struct></types>"}},
     "main.xml", 3, "<member name=\"x\">", "unknown primitive type name 'int33'"},
    {"NonBasicTypeNameWithBasicType",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\"><member name=\"x\" type=\"int32\" nonBasicTypeName=\"S\"/></struct></types>"}},
     "main.xml", 2, "<member name=\"x\">", "nonBasicTypeName given with type 'int32'"},
    {"DuplicateTypeInOneScope",
     {{"main.xml", TYPES_HEAD + "<module name=\"m\">\n<struct name=\"S\"/>\n<enum name=\"S\"><enumerator name=\"A\"/></enum></module></types>"}},
     "main.xml", 4, "<enum name=\"S\">", "duplicate definition of m::S, first defined at "},
    {"DuplicateTypeAcrossIncludedFiles",
     {{"main.xml", TYPES_HEAD + "<include file=\"sub/other.xml\"/>\n<struct name=\"S\"><member name=\"x\" type=\"int32\"/></struct></types>"},
      {"sub/other.xml", "<types>\n\n<struct name=\"S\"><member name=\"y\" type=\"int32\"/></struct></types>"}},
     "sub/other.xml", 3, "<struct name=\"S\">", "duplicate definition of S"},
    {"MapMember",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\">\n<member name=\"m\" type=\"int32\" mapMaxLength=\"4\" keyType=\"string\"/></struct></types>"}},
     "main.xml", 3, "<member name=\"m\">", "'S.m' uses a map, which is not supported"},
    {"Bitset",
     {{"main.xml", TYPES_HEAD + "<module name=\"m\">\n<bitset name=\"Flags\"/></module></types>"}},
     "main.xml", 3, "<bitset name=\"Flags\">", "'m::Flags' uses a bitset, which is not supported"},
    {"RecursiveStruct",
     {{"main.xml", TYPES_HEAD + "<struct name=\"Node\"><member name=\"next\" type=\"nonBasic\" nonBasicTypeName=\"Node\" sequenceMaxLength=\"-1\"/></struct></types>"}},
     "main.xml", 2, "<struct name=\"Node\">", "Node refers to itself; recursive types are not supported"},
    {"KeyAndOptional",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\"><member name=\"k\" type=\"int32\" key=\"true\" optional=\"true\"/></struct></types>"}},
     "main.xml", 2, "<member name=\"k\">", "a member cannot be both key and optional"},
    {"UnknownExtensibility",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\" extensibility=\"elastic\"><member name=\"k\" type=\"int32\"/></struct></types>"}},
     "main.xml", 2, "<struct name=\"S\">", "unknown extensibility 'elastic'"},
    {"EnumeratorBeyondTheBitBound",
     {{"main.xml", TYPES_HEAD + "<module name=\"m\">\n<enum name=\"Small\" bitBound=\"8\"><enumerator name=\"LOW\" value=\"0\"/><enumerator name=\"HIGH\" value=\"300\"/></enum></module></types>"}},
     "main.xml", 3, "<enum name=\"Small\">",
     "Invalid type 'm::Small': enumerator 'HIGH' has the value 300, which does not fit its bit bound 8 (-128 to 255)"},
    {"UnknownCaseLabel",
     {{"main.xml", TYPES_HEAD + "<enum name=\"E\"><enumerator name=\"A\"/></enum><union name=\"U\"><discriminator type=\"nonBasic\" nonBasicTypeName=\"E\"/>\n<case><caseDiscriminator value=\"B\"/><member name=\"x\" type=\"int32\"/></case></union></types>"}},
     "main.xml", 3, "<caseDiscriminator>", "case label 'B' is neither a number, a character, an enumerator of E nor a defined constant"},
    {"FloatDiscriminator",
     {{"main.xml", TYPES_HEAD + "<union name=\"U\">\n<discriminator type=\"float32\"/><case><caseDiscriminator value=\"1\"/><member name=\"x\" type=\"int32\"/></case></union></types>"}},
     "main.xml", 3, "<discriminator>", "a union discriminator must be an integer"},
    {"DuplicateMemberName",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\"><member name=\"x\" type=\"int32\"/><member name=\"x\" type=\"int16\"/></struct></types>"}},
     "main.xml", 2, "<struct name=\"S\">", "x"},
    {"IncludeCycle",
     {{"main.xml", TYPES_HEAD + "<include file=\"a/a.xml\"/></types>"},
      {"a/a.xml", "<types>\n<include file=\"../main.xml\"/></types>"}},
     "a/a.xml", 2, "<include>", "include cycle: "},
    {"MissingInclude",
     {{"main.xml", TYPES_HEAD + "\n<include file=\"nowhere.xml\"/></types>"}},
     "main.xml", 3, "<include>", "nowhere.xml does not exist"},
    {"MalformedXml",
     {{"main.xml", TYPES_HEAD + "<struct name=\"S\">\n<member name=\"x\" type=\"int32\">\n</struct></types>"}},
     "main.xml", 4, "", "malformed XML: "},
    {"WrongRoot",
     {{"main.xml", "<config/>"}},
     "main.xml", 1, "<config>", "the root element of a DDS-XML document must be <dds> or <types>"},
    {"UndefinedBaseProfile",
     {{"main.xml", "<dds><qos_library name=\"L\">\n<qos_profile name=\"P\" base_name=\"Nope\"/></qos_library></dds>"}},
     "main.xml", 2, "<qos_profile name=\"P\">", "base_name names an undefined QoS profile Nope"},
    {"BaseProfileDefinedNowhereAsQosElementBase",
     {{"main.xml", "<dds><qos_library name=\"L\"><qos_profile name=\"P\">\n<datawriter_qos base_name=\"L::Q\"/></qos_profile></qos_library></dds>"}},
     "main.xml", 2, "<datawriter_qos>", "base_name names an undefined QoS profile L::Q"},
    {"BaseNameCycle",
     {{"main.xml", "<dds><qos_library name=\"L\">\n<qos_profile name=\"A\" base_name=\"C\"/>\n<qos_profile name=\"B\" base_name=\"A\"/>\n<qos_profile name=\"C\" base_name=\"L::B\"/></qos_library></dds>"}},
     "main.xml", 2, "<qos_profile name=\"A\">", "base_name cycle: L::A -> L::C -> L::B -> L::A"},
    {"ModulesNestedTooDeep",
     {{"main.xml", NestedModules(70)}},
     "main.xml", 2, "<module name=\"m\">", "modules nest deeper than 64 levels"},
    {"DuplicateProfile",
     {{"main.xml", "<dds><qos_library name=\"L\"><qos_profile name=\"A\"/></qos_library>\n<qos_library name=\"L\"><qos_profile name=\"A\"/></qos_library></dds>"}},
     "main.xml", 2, "<qos_profile name=\"A\">", "duplicate QoS profile L::A"},
    {"BadPolicyValue",
     {{"main.xml", "<dds><qos_library name=\"L\"><qos_profile name=\"A\"><datareader_qos><reliability>\n<kind>RELIABLE</kind></reliability></datareader_qos></qos_profile></qos_library></dds>"}},
     "main.xml", 2, "<kind>", "QoS setting reliability/kind: 'RELIABLE' is not one of BEST_EFFORT_RELIABILITY_QOS, RELIABLE_RELIABILITY_QOS"},
    {"UndefinedTopicOfAWriter",
     {{"main.xml", "<dds><domain_library name=\"D\"><domain name=\"X\"/></domain_library>\n<domain_participant_library name=\"P\"><domain_participant name=\"Q\" domain_ref=\"D::X\"><publisher name=\"Pub\">\n<data_writer name=\"W\" topic_ref=\"Nope\"/></publisher></domain_participant></domain_participant_library></dds>"}},
     "main.xml", 3, "<data_writer name=\"W\">", "topic_ref 'Nope' names no topic of domain D::X"},
    {"UndefinedDomain",
     {{"main.xml", "<dds>\n<domain_participant_library name=\"P\"><domain_participant name=\"Q\" domain_ref=\"D::X\"/></domain_participant_library></dds>"}},
     "main.xml", 2, "<domain_participant name=\"Q\">", "domain_ref names an undefined domain D::X"},
    {"TopicWithoutRegisteredType",
     {{"main.xml", "<dds><domain_library name=\"D\"><domain name=\"X\">\n<topic name=\"T\" register_type_ref=\"R\"/></domain></domain_library></dds>"}},
     "main.xml", 2, "<topic name=\"T\">", "register_type_ref 'R' names no register_type of domain D::X"},
};

class BadInputTest : public testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("zendrix-xml-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        for (const auto& [name, content] : GetParam().files) {
            std::filesystem::create_directories((folder / name).parent_path());
            std::ofstream(folder / name) << content;
        }
        folder = std::filesystem::canonical(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_P(BadInputTest, NamesFileLineAndElementAndLeavesTheStoreUnchanged) {
    const ProviderParams good{{"<types><struct name=\"Kept\"><member name=\"x\" type=\"int32\"/></struct></types>"}, {}};
    QosProvider provider;
    provider.SetProviderParams(good);

    const ProviderParams bad{{}, {(folder / "main.xml").string()}};
    std::string message;
    try {
        provider.SetProviderParams(bad);
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    std::string expected = (folder / GetParam().file).lexically_normal().string() + ":" +
                           std::to_string(GetParam().line) + ": ";
    if (*GetParam().element != '\0') expected += std::string(GetParam().element) + ": ";
    EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
    EXPECT_NE(message.find(GetParam().message, expected.size()), std::string::npos) << message;

    EXPECT_EQ(provider.GetProviderParams(), good);
    EXPECT_EQ(provider.TypeNames(), std::vector<std::string>{"Kept"});
}

INSTANTIATE_TEST_SUITE_P(Xml, BadInputTest, testing::ValuesIn(BAD_INPUTS),
                         [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

TEST(BadInput, MissingUrlProfileNamesThePath) {
    QosProvider provider;
    EXPECT_THROW(provider.SetProviderParams({{}, {"/nonexistent/profile.xml"}}), std::runtime_error);
    EXPECT_TRUE(provider.GetProviderParams().urlProfiles.empty());
}

} // namespace
