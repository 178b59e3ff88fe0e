// Type files as careless users and attackers write them, through the public class: every one fails Init (or
// IntrospectType) with its reason in the exception text, and the same object then initialises with good files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Orvanta.h"
#include "core/TypeIntrospector.h"
#include "dissection/DynamicTypeDissector.h"
#include "platform/types/DynamicType.h"
#include "support/core/EngineTestSupport.h"

using namespace Zendrix;
namespace fs = std::filesystem;

namespace {

// Creates missing parent folders and replaces earlier content, so a test can reuse one file name.
// Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
// statement, so the file is complete before an engine reads it.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Supplies the prolog and the types root, so callers pass only the declarations between them.
std::string Types(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<types>\n" + body + "</types>\n";
}

// typedef t0 = long, t<k> = t<k-1> up to t<last>, and a struct Top whose member v has type t<last>. Declared
// last-first when reversed, so that resolving the chain cannot rely on declaration order.
std::string TypedefChain(int last, bool reversed) {
    std::vector<std::string> typedefs{"<typedef name=\"t0\" type=\"int32\"/>\n"};
    // Each step puts one typedef on top of t0, so the chain has last + 1 typedefs: last = 99 gives
    // 100 of them.
    for (int k = 1; k <= last; ++k) {
        typedefs.push_back("<typedef name=\"t" + std::to_string(k) + "\" type=\"nonBasic\" nonBasicTypeName=\"t" +
                           std::to_string(k - 1) + "\"/>\n");
    }
    std::string body = "<module name=\"chain\">\n";
    // With Top and the longest chain first, each nonBasic name is used before it is declared.
    if (reversed) {
        body += "<struct name=\"Top\"><member name=\"v\" type=\"nonBasic\" nonBasicTypeName=\"t" +
                std::to_string(last) + "\"/></struct>\n";
        for (auto it = typedefs.rbegin(); it != typedefs.rend(); ++it) {
            body += *it;
        }
    } else {
        for (const std::string& line : typedefs) {
            body += line;
        }
        body += "<struct name=\"Top\"><member name=\"v\" type=\"nonBasic\" nonBasicTypeName=\"t" +
                std::to_string(last) + "\"/></struct>\n";
    }
    return Types(body + "</module>\n");
}

// Structures S1 ... S<depth>, each holding the one before, in declaration order.
std::string NestedStructs(int depth) {
    std::string body = "<struct name=\"S0\"><member name=\"v\" type=\"int32\"/></struct>\n";
    // S0 and its long make two levels and each step adds one, so structure number k nests k + 2
    // levels: S254 reaches 256 and S255 reaches 257.
    for (int k = 1; k <= depth; ++k) {
        body += "<struct name=\"S" + std::to_string(k) + "\"><member name=\"m\" type=\"nonBasic\" "
                "nonBasicTypeName=\"S" + std::to_string(k - 1) + "\"/></struct>\n";
    }
    return Types(body);
}

// A 100 KB internal entity referenced 10,000 times: a gigabyte of text for whoever expands it.
std::string EntityExpansion() {
    std::string references;
    for (int i = 0; i < 10000; ++i) {
        references += "&big;";
    }
    // The file itself stays near 150 KB, 100,000 characters of entity and 10,000 references of
    // five characters; only expansion makes it huge.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE types [\n<!ENTITY big \"" + std::string(100000, 'x') +
           "\">\n]>\n<types><const name=\"c\" type=\"string\" value=\"" + references + "\"/></types>\n";
}

// The module puts the structure at big:: plus name, for example big::Wide.
std::string Struct(const std::string& name, const std::string& members) {
    return Types("<module name=\"big\"><struct name=\"" + name + "\">" + members + "</struct></module>\n");
}

// Ties the elements of one introspection result to a scope. The destructor hands them to
// DeleteElements, also when a failed ASSERT returns early from the test.
struct OwnedTypeInfo {
    explicit OwnedTypeInfo(TypeInfo info) : info(std::move(info)) {}
    ~OwnedTypeInfo() { TypeIntrospector::DeleteElements(info); }
    // A copy would lead to a second DeleteElements for the same elements, so copying is ruled out.
    OwnedTypeInfo(const OwnedTypeInfo&) = delete;
    OwnedTypeInfo& operator=(const OwnedTypeInfo&) = delete;
    TypeInfo info;
};

class HostileTypeFilesTest : public ::testing::Test {
protected:
    fs::path Folder() const { return environment.WorkDir() / "types"; }

    // The text of the failure of Init over paths, or "no error".
    std::string InitError(Orvanta& engine, const std::vector<std::string>& paths) {
        return ErrorOf([&] { engine.Init(IntrospectionConfiguration(paths)); });
    }

    // The object that failed initialises with the station's files and introspects their types.
    void ExpectUsableAfterwards(Orvanta& engine, const std::string& situation) {
        // Init must succeed on the very object whose Init failed before, and Run comes ahead of
        // introspection. EXPECT does not stop the test, so every step that fails is reported
        // together with its situation.
        EXPECT_EQ(ErrorOf([&] { engine.Init(IntrospectionConfiguration()); }), "no error") << situation;
        EXPECT_EQ(ErrorOf([&] { engine.Run(); }), "no error") << situation;
        EXPECT_EQ(ErrorOf([&] { const OwnedTypeInfo reading(engine.IntrospectType("weather::Reading")); }),
                  "no error")
            << situation;
    }

    EngineTestEnvironment environment;
};

TEST_F(HostileTypeFilesTest, TypeFilesThatCannotLoadFailInitWithTheirReason) {
    struct Case {
        const char* situation;
        std::string text;
        std::vector<std::string> expected; // parts of the error text, in any order
    };
    // The expected numbers can be worked out. t100 ends a chain of 101 typedefs, t0 to t100, one
    // more than allowed. Huge[3][4] takes 3 * 4 * 2147483647 = 25769803764 bytes and the int64
    // array 8 * 2147483647 = 17179869176, both above 4294967295. The truncated file is cut after
    // 60 characters, just behind the "name=" of its member. The binary text needs its explicit
    // length of 10 because it contains NUL bytes, and its literal is split so that the E is not
    // read as another hex digit of \x7f.
    const std::vector<Case> cases = {
        {"typedef chain 20,000 deep",
         TypedefChain(20000, false),
         {"Invalid type 'chain::t100': its typedef chain is longer than 100 typedefs", "file.xml"}},
        {"typedef chain 20,000 deep declared last-first", TypedefChain(20000, true), {"file.xml", "chain::t"}},
        {"structures nested 20,000 deep", NestedStructs(20000), {"file.xml", "it nests deeper than 256 levels"}},
        {"structures nested one level beyond the bound",
         NestedStructs(255),
         {"file.xml", "Invalid type 'S255': it nests deeper than 256 levels"}},
        {"structure that contains itself",
         Types("<struct name=\"R\"><member name=\"r\" type=\"nonBasic\" nonBasicTypeName=\"R\"/></struct>\n"),
         {"file.xml", "R refers to itself; recursive types are not supported"}},
        {"3 x 4 array of a typedef of 2147483647 octets",
         Types("<typedef name=\"Huge\" type=\"byte\" arrayDimensions=\"2147483647\"/>\n"
               "<struct name=\"S\"><member name=\"m\" type=\"nonBasic\" nonBasicTypeName=\"Huge\" "
               "arrayDimensions=\"3,4\"/></struct>\n"),
         {"file.xml", "Invalid type 'Huge[3][4]': a value of it takes 25769803764 bytes, more than the 4294967295 "
                      "bytes a DDS sample can hold"}},
        {"array of 2147483647 long longs",
         Struct("Wide", "<member name=\"a\" type=\"int64\" arrayDimensions=\"2147483647\"/>"),
         {"file.xml", "a value of it takes 17179869176 bytes, more than the 4294967295 bytes a DDS sample can hold"}},
        {"internal entity expanded 10,000 times",
         EntityExpansion(),
         {"has a document type declaration (<!DOCTYPE ...>); DDS-XML files take none, so it is refused before "
          "validation",
          "file.xml"}},
        {"document type without entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE types>\n<types><const name=\"c\" type=\"int32\" value=\"1\"/></types>\n",
         {"has a document type declaration", "file.xml"}},
        {"empty file", "", {"the file is not well-formed XML: No document element found at byte offset 0", "file.xml"}},
        {"file truncated inside an element",
         Types("<struct name=\"S\"><member name=\"a\" type=\"int32\"/></struct>").substr(0, 60),
         {"the file is not well-formed XML: ", "file.xml"}},
        {"binary file", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), {"the file is not well-formed XML: "}},
        {"XML that is not DDS-XML",
         "<config><value>1</value></config>",
         {"the file is not a OMG-DDS compatible file (should be document of kind <types> or <dds>), its root element "
          "is <config>"}},
        {"negative array dimension",
         Struct("Neg", "<member name=\"a\" type=\"int32\" arrayDimensions=\"-1\"/>"),
         {"file.xml", "The value '-1' is not accepted"}},
        {"typedef cycle",
         Types("<typedef name=\"a\" type=\"nonBasic\" nonBasicTypeName=\"b\"/>\n"
               "<typedef name=\"b\" type=\"nonBasic\" nonBasicTypeName=\"a\"/>\n"),
         {"file.xml"}},
        {"struct name that is not UTF-8", Struct("Bad\xff\xfe", "<member name=\"a\" type=\"int32\"/>"), {"file.xml"}},
    };
    for (const Case& c : cases) {
        const fs::path file = Folder() / "file.xml";
        Write(file, c.text);
        // A new object for each case keeps one failure from influencing the next; the file is
        // simply overwritten.
        Orvanta engine;
        const std::string error = InitError(engine, {file.string()});
        EXPECT_NE(error, "no error") << c.situation;
        // This is the text a bare standard exception commonly gives, so finding it would mean that
        // the reason was lost on the way.
        EXPECT_EQ(error.find("std::exception"), std::string::npos) << c.situation << ": " << error;
        // The reversed chain and the typedef cycle list only loose parts, so they do not pin down
        // which typedef the error names.
        for (const std::string& part : c.expected) {
            EXPECT_NE(error.find(part), std::string::npos) << c.situation << ": " << error << "\nlacks: " << part;
        }
        ExpectUsableAfterwards(engine, c.situation);
    }
}

TEST_F(HostileTypeFilesTest, StructuresNestedToTheBoundLoadAndFlatten) {
    // S0 holds a long (2 levels); S254 then nests exactly MAX_NESTING levels.
    const fs::path file = Folder() / "deep.xml";
    // MAX_NESTING - 2 is the number of the deepest structure. The literal S254 below matches a
    // bound of 256 and has to change with it.
    Write(file, NestedStructs(static_cast<int>(platform::DynamicType::MAX_NESTING) - 2));
    Orvanta engine;
    ASSERT_EQ(InitError(engine, {file.string()}), "no error");
    engine.Run();
    const OwnedTypeInfo top(engine.IntrospectType("S254"));
    // back() on an empty vector is undefined, so the test stops here if nothing was flattened.
    ASSERT_FALSE(top.info.structure.empty());
    // The last element is the innermost one, the long v of S0, so its kind shows that flattening
    // went all the way down.
    EXPECT_EQ(top.info.structure.back()->typeKind, ElementTypeKind::INT_32);
}

TEST_F(HostileTypeFilesTest, TypedefChainAtTheLimitResolvesToOneColumn) {
    const fs::path file = Folder() / "chain.xml";
    // Passing MAX_ALIAS_CHAIN - 1 gives exactly MAX_ALIAS_CHAIN typedefs, because t0 counts too.
    // One more would be refused.
    Write(file, TypedefChain(static_cast<int>(platform::DynamicType::MAX_ALIAS_CHAIN) - 1, false));
    Orvanta engine;
    ASSERT_EQ(InitError(engine, {file.string()}), "no error");
    engine.Run();
    const OwnedTypeInfo top(engine.IntrospectType("chain::Top"));
    // Element 0 stands for Top itself and element 1 for v. The typedefs add no elements of their
    // own, and v reports the kind found at the end of the chain.
    ASSERT_EQ(top.info.structure.size(), 2u);
    EXPECT_EQ(top.info.structure[1]->fullName, "v");
    EXPECT_EQ(top.info.structure[1]->typeKind, ElementTypeKind::INT_32);
}

TEST_F(HostileTypeFilesTest, ArraysAreLimitedInColumnsUnlessWrittenAsOneText) {
    struct Case {
        const char* member;
        CharArrayFormat chars;
        ByteArrayFormat bytes;
        std::string expected; // error text, or the number of elements when accepted
    };
    // Taken from the constant, so the expected texts follow the limit. The literal sizes in the
    // cases do not: 99000 columns must stay within it and 180000 above it.
    const std::string limit = std::to_string(DynamicTypeDissector::MAX_COLUMNS);
    // The count is elements times columns per element: 1000 * 1000 = 1000000 for grid and 60000 *
    // 3 = 180000 for pairs, where a Pair with two members takes 3 columns. The 2147483647 octets
    // that are refused one by one pass as a single column under BUFFER, and so do the char8
    // elements under STRING.
    const std::vector<Case> cases = {
        {"<member name=\"data\" type=\"uint8\" arrayDimensions=\"2147483647\"/>", CharArrayFormat::BYTE,
         ByteArrayFormat::ELEMENT,
         "Type big::T cannot be flattened: member data (2147483647 elements of 1 columns each) takes it above " +
             limit + " columns"},
        {"<member name=\"data\" type=\"int32\" arrayDimensions=\"1000000\"/>", CharArrayFormat::BYTE,
         ByteArrayFormat::ELEMENT,
         "Type big::T cannot be flattened: member data (1000000 elements of 1 columns each) takes it above " + limit +
             " columns"},
        {"<member name=\"grid\" type=\"int32\" arrayDimensions=\"1000,1000\"/>", CharArrayFormat::BYTE,
         ByteArrayFormat::ELEMENT,
         "Type big::T cannot be flattened: member grid (1000000 elements of 1 columns each) takes it above " + limit +
             " columns"},
        {"<member name=\"pairs\" type=\"nonBasic\" nonBasicTypeName=\"Pair\" arrayDimensions=\"60000\"/>",
         CharArrayFormat::BYTE, ByteArrayFormat::ELEMENT,
         "Type big::T cannot be flattened: member pairs (60000 elements of 3 columns each) takes it above " + limit +
             " columns"},
        {"<member name=\"data\" type=\"uint8\" arrayDimensions=\"2147483647\"/>", CharArrayFormat::BYTE,
         ByteArrayFormat::BUFFER, "1"},
        {"<member name=\"text\" type=\"char8\" arrayDimensions=\"2147483647\"/>", CharArrayFormat::STRING,
         ByteArrayFormat::ELEMENT, "1"},
        {"<member name=\"data\" type=\"int32\" arrayDimensions=\"99000\"/>", CharArrayFormat::BYTE,
         ByteArrayFormat::ELEMENT, "99000"},
    };
    for (const Case& c : cases) {
        const fs::path file = Folder() / "big.xml";
        Write(file, Types("<module name=\"big\"><struct name=\"Pair\"><member name=\"a\" type=\"int32\"/>"
                          "<member name=\"b\" type=\"int32\"/></struct>\n<struct name=\"T\">" +
                          std::string(c.member) + "</struct></module>\n"));
        EngineConfiguration configuration = IntrospectionConfiguration({file.string()});
        configuration.charArrayOutputFormat = c.chars;
        configuration.byteArrayOutputFormat = c.bytes;
        Orvanta engine;
        // Loading succeeds in every case: even 2147483647 one-byte elements stay below the
        // 4294967295 bytes a sample can hold. The column limit shows only when the type is
        // flattened.
        ASSERT_EQ(ErrorOf([&] { engine.Init(configuration); }), "no error") << c.member;
        engine.Run();
        std::string outcome;
        // Acceptance and refusal both end as text in outcome, so one comparison serves all cases.
        // If IntrospectType throws, info was never constructed and there is nothing to release.
        try {
            const OwnedTypeInfo info(engine.IntrospectType("big::T"));
            // An accepted array of 99000 elements therefore has 99002 entries in structure.
            outcome = std::to_string(info.info.structure.size() - 2); // the type and the array's length element
        } catch (const std::runtime_error& error) {
            outcome = error.what();
        }
        EXPECT_NE(outcome.find(c.expected), std::string::npos) << c.member << ": " << outcome;
        // The refusal leaves the engine working.
        EXPECT_EQ(ErrorOf([&] { const OwnedTypeInfo pair(engine.IntrospectType("big::Pair")); }), "no error");
    }
}

TEST_F(HostileTypeFilesTest, IncludesResolveOnlyToRegularFilesAndNeverShowTheirContent) {
    // A recognisable line that must not turn up in any error, although the include that names its
    // file is tried.
    const std::string secret = "root:x:0:0:secret-line-of-an-outside-file";
    const fs::path outside = environment.WorkDir() / "outside" / "passwd";
    Write(outside, secret + "\n");
    // A directory that carries the name of a type file. Creating it also creates Folder(), which
    // mkfifo needs because it makes no parent directories.
    fs::create_directories(Folder() / "folder.xml");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
    // kind of file has to be checked before it is opened.
    ASSERT_EQ(mkfifo((Folder() / "pipe.xml").c_str(), 0600), 0);
    Write(Folder() / "good.xml", Types("<struct name=\"G\"><member name=\"a\" type=\"int32\"/></struct>\n"));

    struct Case {
        std::string include;
        std::vector<std::string> expected;
    };
    // The first two rows name a regular file, which is parsed and refused for its content; the
    // others are refused for their kind or absence. A relative include is resolved against the
    // folder of the file that contains it, and the error shows the joined path with its ".." still
    // in place.
    const std::vector<Case> cases = {
        {outside.string(), {"error parsing included file " + outside.string() + " : No document element found"}},
        {"../outside/passwd",
         {"error parsing included file " + (Folder() / "../outside/passwd").string() + " : No document element found"}},
        {"folder.xml", {"folder.xml", "is not a regular file"}},
        {"pipe.xml", {"pipe.xml", "is not a regular file"}},
        {"missing.xml", {"missing.xml", "doesn't exist"}},
    };
    for (const Case& c : cases) {
        const std::string include = "<include file=\"" + c.include + "\"/>\n";
        // The same include from a type file and from a <dds> file.
        const std::map<std::string, std::string> files = {
            {"types_main.xml", Types(include + "<struct name=\"M\"><member name=\"a\" type=\"int32\"/></struct>\n")},
            {"dds_main.xml", "<?xml version=\"1.0\"?>\n<dds><types>" + include + "</types></dds>\n"},
        };
        for (const auto& [name, text] : files) {
            Write(Folder() / name, text);
            Orvanta engine;
            const std::string error = InitError(engine, {(Folder() / name).string()});
            const std::string situation = name + " including " + c.include;
            EXPECT_NE(error, "no error") << situation;
            for (const std::string& part : c.expected) {
                EXPECT_NE(error.find(part), std::string::npos) << situation << ": " << error << "\nlacks: " << part;
            }
            // Searches for a fragment, so an error that quotes just this piece of the line is
            // caught as well.
            EXPECT_EQ(error.find("secret-line"), std::string::npos) << situation << ": " << error;
            ExpectUsableAfterwards(engine, situation);
            fs::remove(Folder() / name);
        }
    }
    // An include of a regular DDS-XML file stays a feature.
    Write(Folder() / "main.xml",
          Types("<include file=\"good.xml\"/>\n<struct name=\"M\"><member name=\"g\" type=\"nonBasic\" "
                "nonBasicTypeName=\"G\"/></struct>\n"));
    Orvanta engine;
    ASSERT_EQ(InitError(engine, {(Folder() / "main.xml").string()}), "no error");
    engine.Run();
    // M has a member of type G, so introspecting it also needs the structure that came from the
    // included file.
    EXPECT_EQ(ErrorOf([&] { const OwnedTypeInfo main(engine.IntrospectType("M")); }), "no error");
}

TEST_F(HostileTypeFilesTest, IncludeChainsDeeperThanTheBoundAreRefused) {
    // chain0.xml includes chain1.xml, which includes chain2.xml, ... up to chain99.xml.
    const int files = 100;
    for (int k = 0; k < files; ++k) {
        // The last file includes nothing, so the chain ends by itself, with neither a cycle nor a
        // missing file: depth is what remains to refuse it for.
        const std::string include =
            k + 1 < files
                ? "<include file=\"" + (Folder() / ("chain" + std::to_string(k + 1) + ".xml")).string() + "\"/>\n"
                : std::string();
        // Each file declares a differently named structure, C0 to C99, so a duplicate type cannot
        // be the cause of the failure.
        Write(Folder() / ("chain" + std::to_string(k) + ".xml"),
              Types(include + "<struct name=\"C" + std::to_string(k) +
                    "\"><member name=\"a\" type=\"int32\"/>"
                    "</struct>\n"));
    }
    Orvanta engine;
    // Only chain0.xml is passed; the other 99 files can be reached through includes alone, well
    // past the 64 allowed.
    const std::string error = InitError(engine, {(Folder() / "chain0.xml").string()});
    EXPECT_NE(error.find("includes nest deeper than 64 files"), std::string::npos) << error;
    ExpectUsableAfterwards(engine, "include chain of 100 files");
}

TEST_F(HostileTypeFilesTest, FilesMetWhileWalkingAFolderAreSkipped) {
    // Named directly, an empty file fails Init, as the first test shows. Met while walking a
    // folder, it and the two other bad files must not keep the good one from loading.
    Write(Folder() / "empty.xml", "");
    Write(Folder() / "truncated.xml", "<types><struct name=\"T\">");
    Write(Folder() / "other.xml", "<config/>");
    Write(Folder() / "good.xml", Types("<struct name=\"G\"><member name=\"a\" type=\"int32\"/></struct>\n"));
    Orvanta engine;
    // The folder is passed in place of a file, which is what makes the engine walk it.
    ASSERT_EQ(InitError(engine, {Folder().string()}), "no error");
    std::vector<std::string> names;
    for (const TypeBasicInfo& info : engine.GetTypesBasicInfo()) {
        names.push_back(info.fullName);
    }
    // Comparing the whole list shows that G was loaded and also that nothing else was, such as T
    // from the truncated file.
    EXPECT_EQ(names, std::vector<std::string>{"G"});
}

} // namespace
