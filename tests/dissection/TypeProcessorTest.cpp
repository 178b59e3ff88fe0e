/*
 * Checks how a type is flattened into long member names with a size and a kind each, and how the
 * sizes add up to the buffer size of a sample. The metadata types are flattened first and leave
 * their summed size in the shared configuration, and a processor made later with that
 * configuration adds it to its own total, so the order of construction matters. Failures are
 * checked both as exceptions and as log records. The log tests do all their work first and then
 * read the records once, because reading them shuts the logger down.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/EngineDDSConfig.h"
#include "core/Logger.h"
#include "dissection/MetadataTypeProcessors.h"
#include "dissection/TypeProcessor.h"
#include "support/LogRecords.h"
#include "support/ScratchDirectory.h"
#include "support/dissection/LayoutTypes.h"

using namespace layout_types;

namespace {

// A type of the engine's internal type text.
platform::TypePtr InternalType(const std::string& name) {
    // The internal types have to be set up before one can be extracted by name. Each call starts
    // from a new configuration, so the tests share nothing through it.
    const auto dds = EmptyDDSConfig();
    dds->InitInternalTypes();
    return dds->ExtractDynamicType(name);
}

// Takes 4 bytes by itself, so whatever a total has beyond that is the metadata block.
platform::TypePtr OneLong() {
    return platform::MakeStruct("user::One", nullptr, {{"value", platform::MakePrimitive(platform::TypeKind::INT32)}});
}

// Records of the process log written during a test.
class TypeProcessorLogTest : public ::testing::Test {
protected:
    // The verbosity is trace so that debug lines are recorded too. The work directory is entered
    // before the logger starts, and it is from there, not from the directory given as config.path,
    // that Records reads.
    void SetUp() override {
        work.EnterAsWorkingDirectory();
        Zendrix::LoggerConfiguration config;
        config.verbosity = Zendrix::trace;
        config.path = logs.Path().string();
        Logger::Init(config);
    }
    // Shuts the logger down before reading, so the records are complete. It belongs after
    // everything under test, since what is logged later is not in the result.
    std::vector<LogRecord> Records() {
        Logger::Shutdown();
        return ReadLogRecords(work.Path());
    }
    ScratchDirectory work;
    ScratchDirectory logs;
};

TEST(TypeProcessorTest, MetadataTypesMakeUpA752ByteBlockThatEveryLaterTypeCounts) {
    const auto config = Config();
    EXPECT_EQ(TypeProcessor("user::One", OneLong(), config).totalSize, 4u);

    // The three sizes, 370, 264 and 118, add up to 752. None of them contains another, so the
    // block size must stay 0 until all three processors are made. After that the same one-member
    // type counts 4 + 752 = 756 bytes, where it counted 4 before.
    MetadataTypeProcessors::Build(config, [](const std::string& name) { return InternalType(name); });
    EXPECT_EQ(config->m_sampleInfoTypeProcessor->totalSize, 370u);
    EXPECT_EQ(config->m_commonMetadataTypeProcessor->totalSize, 264u);
    EXPECT_EQ(config->m_passiveMetadataTypeProcessor->totalSize, 118u);
    EXPECT_EQ(config->m_metadataBlockSize, 752u);
    EXPECT_EQ(config->m_sampleInfoTypeProcessor->typeName, "SampleInfoStruct");
    EXPECT_EQ(config->m_passiveMetadataTypeProcessor->GetTypeSizeByLongMemberName("IPHeader.src_ip"), 45u);

    EXPECT_EQ(TypeProcessor("user::One", OneLong(), config).totalSize, 756u);
}

TEST(TypeProcessorTest, EngineSetUpBuildsTheMetadataProcessorsFromTheInternalTypes) {
    const auto config = Config();
    // Here the types come from the DDS configuration held by the engine's configuration, and the
    // test does not set up the internal types itself. Without a DDS configuration the set-up
    // throws, as the last check shows.
    config->m_engineDDSConfig = EmptyDDSConfig();
    MetadataTypeProcessors::InitConstantTypeProcessors(config);
    EXPECT_EQ(config->m_metadataBlockSize, 752u);
    EXPECT_EQ(config->m_commonMetadataTypeProcessor->GetTypeSizeByLongMemberName("topic_name"), 260u);
    EXPECT_EQ(TypeProcessor("user::One", OneLong(), config).totalSize, 756u);

    const auto withoutDds = Config();
    EXPECT_THROW(MetadataTypeProcessors::InitConstantTypeProcessors(withoutDds), std::runtime_error);
}

TEST(TypeProcessorTest, MetadataTypeFailuresNameTheType) {
    const auto config = Config();
    // Lets the first type through and fails at the second, so the message must name the type being
    // built at that moment and not just the first one.
    const auto fails = [](const std::string& name) -> platform::TypePtr {
        if (name == "CommonMetadataStruct") {
            throw std::runtime_error("no such type");
        }
        return InternalType(name);
    };
    try {
        MetadataTypeProcessors::Build(config, fails);
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Error dissecting dynamic type = CommonMetadataStruct. Error = no such type");
    }
    try {
        // A lookup that returns null is caught one step later, by the TypeProcessor constructor.
        // Its message about the null type is therefore wrapped in the one that Build adds, and
        // SampleInfoStruct is named because it is the first to be built.
        MetadataTypeProcessors::Build(config, [](const std::string&) { return platform::TypePtr(); });
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Error dissecting dynamic type = SampleInfoStruct. Error = DT SampleInfoStruct is "
                                   "null. Cannot process type");
    }
    // After both failures no part of the block may be counted, not even for SampleInfoStruct,
    // which was built in the first attempt. Otherwise later types would reserve room for an
    // incomplete block.
    EXPECT_EQ(config->m_metadataBlockSize, 0u);
}

TEST(TypeProcessorTest, MapsHoldEveryLongMemberNameWithItsKindAndSize) {
    const auto type = platform::MakeStruct(
        "user::Named", nullptr,
        {{"name", platform::MakeString(64)}, {"u", layout_types::U()}, {"c", layout_types::Color()}});
    const TypeProcessor processor("user::Named", type, Config());
    // The empty name is the root itself. It has a kind but size 0, because only the members inside
    // it take up bytes.
    EXPECT_EQ(processor.GetTypeSizeByLongMemberName(""), 0u);
    EXPECT_EQ(processor.GetTypeKindByLongMemberName(""), platform::TypeKind::STRUCTURE);
    // A string bounded to 64 characters takes 69 bytes, 5 more than its bound.
    EXPECT_EQ(processor.GetTypeSizeByLongMemberName("name"), 69u);
    EXPECT_EQ(processor.GetTypeKindByLongMemberName("name"), platform::TypeKind::STRING);
    // The long name of a union member carries its discriminator values in braces before the
    // member's own name.
    EXPECT_EQ(processor.GetTypeKindByLongMemberName("u.{_d=2/3}q"), platform::TypeKind::FLOAT64);
    EXPECT_EQ(processor.GetTypeKindByLongMemberName("u"), platform::TypeKind::UNION);
    EXPECT_EQ(processor.GetTypeKindByLongMemberName("c"), platform::TypeKind::ENUMERATION);
    // 89 bytes: 69 for the string and 20 for u and c together.
    EXPECT_EQ(processor.totalSize, 69u + 4u + 4u + 8u + 4u);
    EXPECT_EQ(processor.dynamicType, type);

    const TypeProcessor root("layout::U", layout_types::U(), Config());
    EXPECT_EQ(root.GetTypeKindByLongMemberName(""), platform::TypeKind::UNION);
}

// A name that is not found is no exception: the size is 0, the kind is NONE, and each lookup logs
// one error. The message is compared as it is written, without a blank between the member name and
// "Under".
TEST_F(TypeProcessorLogTest, MissingNamesLogOneErrorAndGiveZero) {
    const TypeProcessor processor("user::One", OneLong(), Config());
    EXPECT_EQ(processor.GetTypeSizeByLongMemberName("no.such.member"), 0u);
    EXPECT_EQ(processor.GetTypeKindByLongMemberName("no.such.member"), platform::TypeKind::NONE);
    const auto records = Records();
    const auto size = RecordsContaining(records, "GetTypeSizeByLongMemberName");
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].severity, "error");
    EXPECT_EQ(size[0].message,
              "GetTypeSizeByLongMemberName The member :no.such.memberUnder type: user::One wasn't found");
    EXPECT_EQ(RecordsContaining(records, "GetTypeKindByLongMemberName The member :no.such.memberUnder type: "
                                         "user::One wasn't found")
                  .size(),
              1u);
}

// The base structures come under the same empty name as the root, so they find it already in the
// maps. That is logged but changes nothing: the kind stays STRUCTURE, and the members of the bases
// still count towards the 26 bytes. The four records fit Base1 and Base0, each reported once for
// the type map and once for the size map.
TEST_F(TypeProcessorLogTest, DerivedStructureNamesRepeatTheRootAndAllCount) {
    const TypeProcessor processor("layout::Derived", layout_types::Derived(), Config());
    EXPECT_EQ(processor.GetTypeKindByLongMemberName(""), platform::TypeKind::STRUCTURE);
    EXPECT_EQ(processor.totalSize, 4u + 2u + 4u + 4u + 4u + 4u + 4u);
    const auto records = Records();
    EXPECT_EQ(RecordsContaining(records, "TypeProcessor   / layout::Base1 already in longMemberNameToTypeMap").size(),
              1u);
    EXPECT_EQ(RecordsContaining(records, "TypeProcessor   / layout::Base0 already in longMemberNameToSizeMap").size(),
              1u);
    EXPECT_EQ(RecordsContaining(records, " already in longMember").size(), 4u);
}

// The null check comes after the debug line with the type name but outside the part that logs
// errors, so the exception is the only sign of the failure. A failure while flattening, tested
// below, is logged as well.
TEST_F(TypeProcessorLogTest, NullTypeThrowsAfterTheDebugLine) {
    try {
        TypeProcessor("user::Missing", nullptr, Config());
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "DT user::Missing is null. Cannot process type");
    }
    const auto records = Records();
    EXPECT_EQ(RecordsContaining(records, "TypeProcessor for TypeName user::Missing").size(), 1u);
    EXPECT_TRUE(RecordsContaining(records, "TypeProcessor Error").empty());
}

TEST_F(TypeProcessorLogTest, MissingMetadataWarnsExceptForInternalTypes) {
    // The three internal types are processed into the same log, so the exact list below also
    // proves that they add no warning.
    const TypeProcessor texts("layout::Texts", layout_types::Texts(), Config());
    for (const char* name : {"SampleInfoStruct", "CommonMetadataStruct", "PassiveMetadataStruct"}) {
        const TypeProcessor internal(name, InternalType(name), Config());
    }
    const auto warnings = [&](const std::vector<LogRecord>& records) {
        std::vector<std::string> texts;
        for (const LogRecord& record : records) {
            if (record.severity == "warning") {
                texts.push_back(record.message);
            }
        }
        return texts;
    }(Records());
    // The order is that of the walk through the type: the structure first, then its members as
    // declared, with the values of Color directly after the member col that uses them. One
    // structure, six members and three enumerators give ten warnings.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "DissectDynamicTypeRecursive  layout::Texts struct not found in TypeFilesMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Texts.s10 member not found in TypeFilesMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Texts.s member not found in TypeFilesMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Texts.w10 member not found in TypeFilesMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Texts.w member not found in TypeFilesMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Texts.col member not found in TypeFilesMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Color.RED not found in EnumsMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Color.GREEN not found in EnumsMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Color.BLUE not found in EnumsMetadataMap",
                            "DissectDynamicTypeRecursive  layout::Texts.after member not found in TypeFilesMetadataMap",
                        }));
}

TEST_F(TypeProcessorLogTest, FlatteningFailureIsLoggedAndRethrown) {
    // An array of a million elements is too much to flatten into single names. The constructor
    // logs the failure once as an error with the type's name and still throws, so the caller
    // learns of it too. The searched text stops before the detailed reason.
    const platform::TypePtr type = platform::MakeStruct(
        "big::T", nullptr,
        {{"data", platform::MakeArray(platform::MakePrimitive(platform::TypeKind::INT32), {1000000})}});
    EXPECT_THROW(TypeProcessor("big::T", type, Config()), std::runtime_error);
    const auto errors = RecordsContaining(
        Records(), "TypeProcessor Error dissecting dynamic type = big::T. Error = Type big::T cannot be flattened: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].severity, "error");
}

} // namespace
