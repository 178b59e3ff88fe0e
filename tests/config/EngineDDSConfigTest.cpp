// Loading of DDS-XML file sets into an engine's EngineDDSConfig: folders and files, <types> and <dds> documents,
// includes, skips, failures, and the working directory around it all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "config/EngineDDSConfig.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Zendrix::EngineOperationMode;

namespace {

const fs::path kData = fs::canonical(fs::path(ZENDRIX_TEST_DATA_DIR) / "config2");

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string Include(const fs::path& path) {
    return "<include file=\"" + path.string() + "\"/>";
}

std::string TypesDocument(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<types>\n" + body + "\n</types>\n";
}

std::string DdsDocument(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<dds>\n" + body + "\n</dds>\n";
}

const std::string kDomain = R"(  <domain_library name="Lib">
    <domain name="D">
      <register_type name="T" type_ref="T"/>
      <topic name="Topic" register_type_ref="T"/>
    </domain>
  </domain_library>)";

EngineDDSConfig Config(std::vector<fs::path> paths, const std::string& participantName = "") {
    return EngineDDSConfig(EngineOperationMode::ACTIVE_DYNAMIC_MONITORING, paths, -1, participantName, false);
}

bool Logged(const CapturedLog& log, const std::string& severity, const std::string& message) {
    return log.Count(severity, message) > 0;
}

bool LoggedContaining(const CapturedLog& log, const std::string& severity, const std::string& text) {
    for (const CapturedLog::Record& record : log.Records()) {
        if (record.severity == severity && record.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string ErrorProcessing(const fs::path& path, const std::string& error) {
    return "Error processing \"" + path.string() +
           "\" (Might be due to files' load ordering/dependencies or non-DDS compliant XML. Skipping file). error: " +
           error;
}

// Init fails with a std::runtime_error that names the file and carries the reason the log has.
void ExpectInitFailsWithReason(EngineDDSConfig& config, const fs::path& file, const std::string& reason) {
    try {
        config.Init();
        FAIL() << "Init succeeded";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Error processing \"" + file.string() + "\". error: ", 0), 0u) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text << "\nlacks: " << reason;
    } catch (const std::exception& e) {
        FAIL() << "an exception without its reason escaped: " << e.what();
    }
}

} // namespace

TEST(EngineDDSConfig, FolderOfTypeFilesLoadsEveryTypeFileInPathOrderAndSkipsTheRest) {
    const fs::path folder = kData / "typeset";
    const fs::path units = folder / "common" / "units.xml";
    const fs::path vehicles = folder / "vehicles.xml";
    const fs::path before = fs::current_path();
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({folder});
    config.Init();

    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(Logged(log, "warning",
                       " File \"" + (folder / "readme.txt").string() + "\" is not an XML file. Skipping file loading."));
    EXPECT_TRUE(Logged(log, "warning",
                       " file \"" + (folder / "notes" / "config.xml").string() +
                           "\" is not a OMG-DDS compatible file (should be document of kind <types> or <dds>). "
                           "Skipping file"));
    EXPECT_TRUE(Logged(log, "info", "Successfully loaded DDS xml configuration file: \"" + units.string() + "\""));
    EXPECT_TRUE(Logged(log, "info", "Successfully loaded DDS xml configuration file: \"" + vehicles.string() + "\""));
    // vehicles.xml includes units.xml, whose metadata was collected when the folder walk reached it first.
    EXPECT_TRUE(Logged(log, "debug", "begin file \"" + units.string() + "\" already loaded"));

    EXPECT_EQ(config.m_typeFilesIncludes, Include(units) + Include(vehicles));
    ASSERT_EQ(config.m_typeFiles.size(), 2u);
    EXPECT_EQ(config.m_typeFiles[0], std::make_pair(units, folder));
    EXPECT_EQ(config.m_typeFiles[1], std::make_pair(vehicles, folder));
    EXPECT_THAT(config.m_userQosProvider->GetProviderParams().stringProfiles,
                ElementsAre("<dds><types>" + Include(units) + Include(vehicles) + "</types></dds>"));
    EXPECT_TRUE(config.m_userQosProvider->GetProviderParams().urlProfiles.empty());

    EXPECT_THAT(config.m_typeNames,
                ElementsAre("Report", "fleet::Command", "fleet::detail::Vehicle", "units::Stamp"));
    ASSERT_EQ(config.m_typesBasicInfo.size(), 3u);
    EXPECT_EQ(config.m_typesBasicInfo[0].fullName, "units::Stamp");
    EXPECT_TRUE(config.m_typesBasicInfo[0].isNested);
    EXPECT_EQ(config.m_typesBasicInfo[1].name, "Vehicle");
    EXPECT_EQ(config.m_typesBasicInfo[1].fullName, "fleet::detail::Vehicle");
    EXPECT_FALSE(config.m_typesBasicInfo[1].isNested);
    EXPECT_EQ(config.m_typesBasicInfo[2].fullName, "Report");

    EXPECT_EQ(config.ddsConstantsMap.at("units::MAX_SPEED"), "250.0");
    EXPECT_EQ(config.ddsConstantsMap.at("fleet::WHEELS"), "4");
    EXPECT_EQ(config.TypeFilesMetadataMap.at("fleet::detail::Vehicle").userComment,
              "One vehicle as its telematics unit reports it");
    const DDSXmlMetadata& speed = config.TypeFilesMetadataMap.at("fleet::detail::Vehicle.speed");
    EXPECT_EQ(speed.userComment, "Current speed ; Speed over ground");
    EXPECT_EQ(speed.typeKind, 0x4009);
    EXPECT_EQ(speed.min, "0");
    EXPECT_EQ(speed.max, "130");
    EXPECT_EQ(speed.nonBasicTypeName, "units::Speed");
    const DDSXmlMetadata& driver = config.TypeFilesMetadataMap.at("fleet::detail::Vehicle.driver");
    EXPECT_TRUE(driver.isOptional);
    EXPECT_EQ(driver.typeKind, 0x8206);
    EXPECT_EQ(driver.userComment, "Name of a vehicle or a driver");
    EXPECT_EQ(config.TypeFilesMetadataMap.at("fleet::detail::Vehicle.wheels").defaultValue, "4");
    EXPECT_EQ(config.TypeFilesMetadataMap.at("fleet::detail::Vehicle.towing").defaultValue, "0");
    EXPECT_FALSE(config.TypeFilesMetadataMap.at("fleet::detail::Vehicle.stamp").isBasicType);
    EXPECT_FALSE(config.TypeFilesMetadataMap.at("Report.command").isBasicType);
    EXPECT_EQ(config.TypeFilesMetadataMap.at("units::Stamp.nanosec").max, "999999999");
    EXPECT_EQ(config.TypedefsMetadataMap.at("fleet::State").userComment, "Operating state of a vehicle");
    EXPECT_TRUE(config.EnumsMetadataMap.at("fleet::State.MOVING").isDefault);
    EXPECT_EQ(config.EnumsMetadataMap.at("fleet::State.MOVING").userComment, "Moving under its own power");
    EXPECT_FALSE(config.EnumsMetadataMap.at("fleet::State.IDLE").isDefault);
    EXPECT_EQ(config.m_ddsUnionCommentsMap.at("fleet::Command.discriminator"), "Which command this is");
    EXPECT_EQ(config.m_ddsUnionCommentsMap.at("fleet::Command.target"), "Speed to hold");
    EXPECT_EQ(config.m_ddsUnionCommentsMap.at("fleet::Command.reason"), "");
    EXPECT_EQ(config.m_domainInfo, nullptr);

    const platform::TypePtr report = config.ExtractDynamicType("Report");
    EXPECT_EQ(report->Kind(), platform::TypeKind::STRUCTURE);
    const platform::TypePtr vehicle = config.ExtractDynamicType("fleet::detail::Vehicle");
    ASSERT_EQ(vehicle->MemberCount(), 7u);
    EXPECT_EQ(vehicle->MemberAt(2).name, "speed");
}

TEST(EngineDDSConfig, ParticipantFileMapsItsParticipantWithTypesFromItsInclude) {
    const fs::path system = kData / "participant" / "system.xml";
    const fs::path robot = kData / "participant" / "types" / "robot.xml";
    for (const std::string participantName : {"", "CellParticipants::Controller"}) {
        SCOPED_TRACE(participantName);
        SKIP_UNLESS_LOGGED(Zendrix::debug);
        CapturedLog log;
        EngineDDSConfig config = Config({system}, participantName);
        config.Init();

        EXPECT_TRUE(Logged(log, "info", "Mapped DDS Domain Configuration\"" + system.string() + "\""));
        EXPECT_EQ(config.m_typeFilesIncludes, Include(robot));
        EXPECT_TRUE(config.m_participantConfigLoaded);
        EXPECT_EQ(config.m_qosProfileNames.count("CellQos::Base"), 1u);
        EXPECT_EQ(config.m_qosProfileNames.count("CellQos::Telemetry"), 1u);
        const platform::ProviderParams params = config.m_userQosProvider->GetProviderParams();
        EXPECT_THAT(params.urlProfiles, ElementsAre(system.string()));
        EXPECT_THAT(params.stringProfiles, ElementsAre("<dds><types>" + Include(robot) + "</types></dds>"));

        ASSERT_NE(config.m_domainInfo, nullptr);
        const DomainInfo& domain = *config.m_domainInfo;
        EXPECT_EQ(domain.participantLibraryName, "CellParticipants");
        EXPECT_EQ(domain.participantName, "Controller");
        EXPECT_EQ(domain.domainLibraryName, "CellDomains");
        EXPECT_EQ(domain.domainName, "Cell");
        EXPECT_EQ(domain.participantFilePath, system.string());
        EXPECT_EQ(domain.topicTypes,
                  (std::map<std::string, std::string>{{"JointCommands", "robot::JointCommand"},
                                                      {"Poses", "robot::Pose"}}));
        ASSERT_EQ(domain.dataReaders.size(), 2u);
        EXPECT_EQ(domain.dataReaders.begin()->first, "CommandEcho");
        const Zendrix::ReaderInfo& poseReader = domain.dataReaders.at("PoseReader");
        EXPECT_EQ(poseReader.entityFullName, "Monitoring::PoseReader");
        EXPECT_EQ(poseReader.typeName, "robot::Pose");
        const Zendrix::WriterInfo& writer = domain.dataWriters.at("JointWriter");
        EXPECT_EQ(writer.parentName, "Commands");
        EXPECT_EQ(writer.topicName, "JointCommands");
        EXPECT_EQ(writer.typeName, "robot::JointCommand");

        EXPECT_EQ(config.TypeFilesMetadataMap.at("robot::Pose").userComment, "Pose of the tool centre point");
        EXPECT_EQ(config.TypeFilesMetadataMap.at("robot::Pose.z").max, "2.5");
        EXPECT_EQ(config.ExtractDynamicType("robot::JointCommand")->MemberAt(2).type->Bound(), 7u);
    }
}

TEST(EngineDDSConfig, EmptyPathListLoadsOnlyTheEmptyTypesDocument) {
    EngineDDSConfig config = Config({});
    config.Init();
    EXPECT_THAT(config.m_userQosProvider->GetProviderParams().stringProfiles,
                ElementsAre("<dds><types></types></dds>"));
    EXPECT_TRUE(config.m_typeFilesIncludes.empty());
    EXPECT_EQ(config.m_domainInfo, nullptr);
}

TEST(EngineDDSConfig, ConstructorCopiesItsArgumentsAndKnowsTheBuiltInProfiles) {
    const std::vector<fs::path> paths{"a", "b"};
    EngineDDSConfig config(EngineOperationMode::MESSAGE_INJECTION, paths, 7, "Lib::P", true);
    EXPECT_EQ(config.m_operationMode, EngineOperationMode::MESSAGE_INJECTION);
    EXPECT_EQ(config.m_ddsConfigurationPaths, paths);
    EXPECT_EQ(config.m_domainId, 7);
    EXPECT_EQ(config.m_participantName, "Lib::P");
    EXPECT_TRUE(config.m_parseROS2Constants);
    EXPECT_EQ(config.m_qosProfileNames.size(), 42u);
    EXPECT_EQ(config.m_qosProfileNames.count("BuiltinQosLib::Generic.StrictReliable"), 1u);
    EXPECT_EQ(config.m_userQosProvider, nullptr);
    EXPECT_EQ(config.m_internalQosProvider, nullptr);
}

TEST(EngineDDSConfig, MissingPathAndPathThatIsNeitherFileNorFolderFail) {
    ScratchDirectory scratch;
    const fs::path missing = scratch.Path() / "absent";
    EngineDDSConfig first = Config({missing});
    try {
        first.Init();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Path " + missing.string() + " Doesn't exist.");
    }
    EngineDDSConfig second = Config({"/dev/null"});
    try {
        second.Init();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Path /dev/null is not a file or directory");
    }
}

TEST(EngineDDSConfig, UnloadableFilesAreSkippedAndTheLoadGoesOn) {
    ScratchDirectory scratch;
    const fs::path upper = scratch.Path() / "x.XML";
    const fs::path malformed = scratch.Path() / "broken.xml";
    const fs::path good = scratch.Path() / "good.xml";
    WriteFile(upper, TypesDocument(R"(<struct name="Upper"><member name="a" type="int32"/></struct>)"));
    WriteFile(malformed, "<types><struct name=\"S\">");
    WriteFile(good, TypesDocument(R"(<struct name="Good"><member name="a" type="int32"/></struct>)"));
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({scratch.Path()});
    config.Init();
    EXPECT_TRUE(Logged(log, "warning", " File \"" + upper.string() + "\" is not an XML file. Skipping file loading."));
    EXPECT_TRUE(Logged(log, "error", "File \"" + malformed.string() + "\" is corrupted. Skipping file"));
    EXPECT_EQ(config.m_typeFilesIncludes, Include(good));
    EXPECT_THAT(config.m_typeNames, ElementsAre("Good"));
}

TEST(EngineDDSConfig, TypeFileConfiguredTwiceIsLoadedOnce) {
    ScratchDirectory scratch;
    const fs::path file = scratch.Path() / "a.xml";
    WriteFile(file, TypesDocument(R"(<struct name="A"><member name="a" type="int32"/></struct>)"));
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({file, scratch.Path()});
    config.Init();
    EXPECT_EQ(log.Count("debug", "File \"" + file.string() + "\" already loaded by engine . Skipping file"), 1u);
    EXPECT_EQ(config.m_typeFilesIncludes, Include(file));
}

// Relative spellings, ".." and symbolic links name one file; it is walked and included once.
TEST(EngineDDSConfig, TypeFileReachedThroughDifferentSpellingsIsTheSameFile) {
    ScratchDirectory scratch;
    const fs::path file = scratch.Path() / "types" / "t.xml";
    WriteFile(file, TypesDocument(R"(<struct name="T"><member name="a" type="int32"/></struct>)"));
    fs::create_directories(scratch.Path() / "other");
    fs::create_symlink(file, scratch.Path() / "link.xml");
    fs::create_directory_symlink(scratch.Path() / "types", scratch.Path() / "linked-types");
    WriteFile(scratch.Path() / "dds" / "participant.xml",
              DdsDocument("  <types><include file=\"../linked-types/t.xml\"/></types>\n" + kDomain));

    scratch.EnterAsWorkingDirectory();
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({"types/t.xml", scratch.Path() / "other" / ".." / "types" / "t.xml",
                                     scratch.Path() / "link.xml", scratch.Path() / "dds" / "participant.xml"});
    config.Init();
    const fs::path unique = fs::canonical(file);
    EXPECT_EQ(config.m_typeFilesIncludes, Include(unique));
    EXPECT_EQ(log.Count("debug", "File \"" + unique.string() + "\" already loaded by engine . Skipping file"), 2u);
    EXPECT_EQ(config.m_loadedTypeFiles.count(unique.string()), 1u);
    ASSERT_NE(config.m_domainInfo, nullptr);
    EXPECT_EQ(config.m_domainInfo->topicTypes.at("Topic"), "T");
    EXPECT_EQ(config.m_typesBasicInfo.size(), 1u);
}

TEST(EngineDDSConfig, DdsFileIncludeOfALoadedTypeFileIsSkipped) {
    ScratchDirectory scratch;
    const fs::path types = scratch.Path() / "a_types.xml";
    const fs::path participant = scratch.Path() / "b_participant.xml";
    WriteFile(types, TypesDocument(R"(<struct name="T"><member name="a" type="int32"/></struct>)"));
    WriteFile(participant, DdsDocument("  <types><include file=\"a_types.xml\"/></types>\n" + kDomain));
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({scratch.Path()});
    config.Init();
    EXPECT_TRUE(Logged(log, "debug", "File \"" + types.string() + "\" already loaded by engine . Skipping file"));
    EXPECT_EQ(config.m_typeFilesIncludes, Include(types));
    EXPECT_EQ(config.m_domainInfo->registeredTypes.at("T"), "T");
}

// A <dds> file whose includes lead back to itself is refused instead of being followed without end.
TEST(EngineDDSConfig, DdsFilesIncludingEachOtherFailTheLoad) {
    ScratchDirectory scratch;
    const fs::path first = scratch.Path() / "a.xml";
    const fs::path second = scratch.Path() / "b.xml";
    WriteFile(first, DdsDocument(R"(<types><include file="b.xml"/></types>)"));
    WriteFile(second, DdsDocument(R"(<types><include file="a.xml"/></types>)"));
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({first});
    ExpectInitFailsWithReason(config, first,
                              "File \"" + first.string() + "\" includes itself through its <include> elements");
    EXPECT_TRUE(Logged(log, "error",
                       ErrorProcessing(first, "File \"" + first.string() +
                                                  "\" includes itself through its <include> elements")));
    EXPECT_TRUE(LoggedContaining(log, "error",
                                 ErrorProcessing(second, "Error processing \"" + first.string() + "\". error: File")));
}

TEST(EngineDDSConfig, SecondParticipantDefinitionFailsTheLoadAndKeepsTheStoreWhole) {
    ScratchDirectory scratch;
    const fs::path first = scratch.Path() / "a.xml";
    const fs::path second = scratch.Path() / "b.xml";
    const std::string types = R"(  <types><struct name="T"><member name="a" type="int32"/></struct></types>)";
    WriteFile(first, DdsDocument(types + "\n" + kDomain));
    WriteFile(second, DdsDocument(kDomain));
    const fs::path before = fs::current_path();
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({scratch.Path()});
    ExpectInitFailsWithReason(config, second, "Cannot load more than two <dds> domain participant configuration files");

    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(Logged(log, "error",
                       ErrorProcessing(second, "Cannot load more than two <dds> domain participant configuration "
                                               "files - " + second.string())));
    // The store is the one of the last complete step: the first file only.
    EXPECT_THAT(config.m_userQosProvider->GetProviderParams().urlProfiles, ElementsAre(first.string()));
    EXPECT_EQ(config.ExtractDynamicType("T")->Kind(), platform::TypeKind::STRUCTURE);
}

// The type file passes its own checks, but the store cannot build its types: the store stays as it was.
TEST(EngineDDSConfig, TypeFilesTheStoreRefusesFailTheLoadAndKeepTheStoreWhole) {
    ScratchDirectory scratch;
    const fs::path good = scratch.Path() / "good" / "a.xml";
    const fs::path bad = scratch.Path() / "bad" / "b.xml";
    WriteFile(good, TypesDocument(R"(<struct name="A"><member name="a" type="int32"/></struct>)"));
    WriteFile(bad, TypesDocument(R"(<struct name="B"><member name="s" type="string" stringMaxLength="NO_SUCH_BOUND"/>
                                  </struct>)"));
    const fs::path before = fs::current_path();
    EngineDDSConfig config = Config({good, bad});
    try {
        config.Init();
        FAIL() << "Init succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Error loading Type files : " + Include(good) + Include(bad) +
                                                    " to engine. Error: "));
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_THAT(config.m_userQosProvider->GetProviderParams().stringProfiles,
                ElementsAre("<dds><types>" + Include(good) + "</types></dds>"));
    EXPECT_EQ(config.ExtractDynamicType("A")->MemberCount(), 1u);
}

TEST(EngineDDSConfig, FailuresInsideAFileAreLoggedPerEnclosingFileAndEndTheLoad) {
    struct Case {
        std::string name;
        std::string fileName;
        std::string text;
        std::string loggedError; // relative to the file's folder: {dir}
    };
    const std::vector<Case> cases{
        {"missing include of a dds file", "p.xml", DdsDocument(R"(<types><include file="absent.xml"/></types>)"),
         "DDS type file: {dir}/absent.xml from file {dir}/p.xml doesn't exist"},
        {"undefined type of a register_type", "p.xml", DdsDocument(kDomain),
         "MapDDSDomainConfiguration Error Can't find a type in loaded type files: T"},
        {"unknown base profile of a reader", "p.xml",
         DdsDocument(R"(<types><struct name="T"><member name="a" type="int32"/></struct></types>)" + kDomain +
                     R"(<domain_participant_library name="PL"><domain_participant name="P" domain_ref="Lib::D">
                        <subscriber name="S"><data_reader name="R" topic_ref="Topic">
                        <datareader_qos base_name="Nowhere::Profile"/></data_reader></subscriber>
                        </domain_participant></domain_participant_library>)"),
         "Cannot find base qos profile - 'Nowhere::Profile' for reader - 'R'"},
        {"out-of-range default", "t.xml",
         TypesDocument(R"(<struct name="S"><member name="x" type="int16" min="1"/></struct>)"),
         "field/member/typedef x (file: {dir}/t.xml) min / max / defaultValue attributes are not in range. Should "
         "be minValue <= defaultValue <= maxValue. Also, default notation is not applicable of optional members"},
        {"schema-invalid type file", "t.xml", TypesDocument(R"(<struct name="S"><wrong/></struct>)"),
         "Errors in xml file {dir}/t.xml : error at line "},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScratchDirectory scratch;
        const fs::path file = scratch.Path() / test.fileName;
        WriteFile(file, test.text);
        std::string expected = test.loggedError;
        for (size_t at = expected.find("{dir}"); at != std::string::npos; at = expected.find("{dir}")) {
            expected.replace(at, 5, scratch.Path().string());
        }
        SKIP_UNLESS_LOGGED(Zendrix::debug);
        CapturedLog log;
        EngineDDSConfig config = Config({file});
        ExpectInitFailsWithReason(config, file, expected);
        EXPECT_TRUE(LoggedContaining(log, "error", ErrorProcessing(file, expected))) << expected;
    }
}

TEST(EngineDDSConfig, FailingIncludedTypeFileIsReportedOncePerEnclosingFile) {
    ScratchDirectory scratch;
    const fs::path participant = scratch.Path() / "p.xml";
    const fs::path types = scratch.Path() / "t.xml";
    WriteFile(types, TypesDocument(R"(<struct name="S"><member name="x" type="int16" min="1"/></struct>)"));
    WriteFile(participant, DdsDocument(R"(<types><include file="t.xml"/></types>)"));
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    CapturedLog log;
    EngineDDSConfig config = Config({participant});
    ExpectInitFailsWithReason(config, participant, "field/member/typedef x");
    EXPECT_TRUE(LoggedContaining(log, "error", ErrorProcessing(types, "field/member/typedef x")));
    EXPECT_TRUE(LoggedContaining(log, "error",
                                 ErrorProcessing(participant, "Error processing \"" + types.string() +
                                                                  "\". error: field/member/typedef x")));
}

TEST(EngineDDSConfig, ExtractDynamicTypeServesMetadataTypesFromTheInternalStore) {
    ScratchDirectory scratch;
    WriteFile(scratch.Path() / "t.xml", TypesDocument(R"(
      <struct name="SampleInfoStruct"><member name="mine" type="int32"/></struct>
      <struct name="IPHeaderStruct"><member name="mine" type="int32"/></struct>)"));
    EngineDDSConfig config = Config({scratch.Path()});
    config.Init();
    config.InitInternalTypes();

    EXPECT_EQ(config.ExtractDynamicType("SampleInfoStruct")->MemberCount(), 24u);
    EXPECT_EQ(config.ExtractDynamicType("PassiveMetadataStruct")->MemberCount(), 2u);
    EXPECT_EQ(config.ExtractDynamicType("ParticipantDiscoveryType")->MemberCount(), 5u);
    EXPECT_EQ(config.ExtractDynamicType("IPHeaderStruct")->MemberCount(), 1u);
    // The internal types add nothing to what the user's files defined.
    EXPECT_THAT(config.m_typeNames, ElementsAre("IPHeaderStruct", "SampleInfoStruct"));
    EXPECT_EQ(config.m_typesBasicInfo.size(), 2u);
    try {
        config.ExtractDynamicType("Nope");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith(
                                  "Cannot find a matching TypeDefintion in DDS Type for TypeName = Nope. Error = "));
    }
}

TEST(EngineDDSConfig, ExtractDynamicTypeBeforeAnyTypeIsLoadedFails) {
    EngineDDSConfig config = Config({});
    config.Init();
    EXPECT_THROW(config.ExtractDynamicType("SampleInfoStruct"), std::runtime_error);
    EXPECT_THROW(config.ExtractDynamicType("Anything"), std::runtime_error);
}

// Each load resolves the includes of its type files against its own folder even while another engine loads.
TEST(EngineDDSConfig, ConcurrentLoadsDoNotSeeEachOthersWorkingDirectory) {
    ScratchDirectory scratch;
    const std::vector<std::string> names{"left", "right"};
    for (const std::string& name : names) {
        WriteFile(scratch.Path() / name / "main.xml",
                  TypesDocument("<include file=\"part.xml\"/><struct name=\"" + name +
                                "\"><member name=\"a\" type=\"int32\"/></struct>"));
        WriteFile(scratch.Path() / name / "part.xml",
                  TypesDocument("<struct name=\"" + name + "Part\"><member name=\"a\" type=\"int32\"/></struct>"));
    }
    const fs::path before = fs::current_path();
    std::vector<std::string> failures;
    std::mutex failuresMutex;
    std::vector<std::thread> threads;
    for (const std::string& name : names) {
        threads.emplace_back([&, name] {
            for (int round = 0; round < 20; ++round) {
                try {
                    EngineDDSConfig config = Config({scratch.Path() / name});
                    config.Init();
                    if (config.m_typeNames != std::set<std::string>{name, name + "Part"}) {
                        throw std::runtime_error("wrong types");
                    }
                } catch (const std::exception& e) {
                    const std::lock_guard<std::mutex> lock(failuresMutex);
                    failures.push_back(name + ": " + e.what());
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(fs::current_path(), before);
}
