#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineConfiguration.h"
#include "FactoryConfiguration.h"
#include "config/XMLParser.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"

using namespace Zendrix;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtureFolder = fs::path(ZENDRIX_TEST_DATA_DIR) / "config";

template <typename Exception>
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

// A configuration file written into a scratch folder for each case.
class ConfigurationFileReader : public ::testing::Test {
protected:
    fs::path Write(const std::string& engine, const std::string& factory = "") {
        std::ofstream(File()) << "<?xml version=\"1.0\"?>\n<Zendrix>\n<factory>\n<logging>" << factory
                              << "</logging>\n</factory>\n<engine>" << engine << "</engine>\n</Zendrix>\n";
        return File();
    }

    fs::path File() const { return m_scratch.Path() / "Zendrix_Orvanta_Config.xml"; }
    std::string P() const { return File().string(); }
    // A value resolved against the configuration folder.
    std::string In(const std::string& value) const { return (m_scratch.Path() / value).string(); }

    EngineConfiguration ReadEngine(const std::string& engine) {
        EngineConfiguration config;
        XMLParser::InitEngineConfigurationFromXML(Write(engine), "", config);
        return config;
    }

    std::string EngineError(const std::string& engine) {
        return ErrorOf<std::runtime_error>([&] { ReadEngine(engine); });
    }

    LoggerConfiguration ReadFactory(const std::string& logging) {
        FactoryConfiguration config;
        XMLParser::InitFactoryConfigurationFromXML(Write("", logging), config);
        return config.loggerConfiguration;
    }

    ScratchDirectory m_scratch;
};

const std::string kRecord = "<operation_mode>RECORD_DISSECTION</operation_mode>";

std::string Output(const std::string& content) {
    return kRecord + "<output_configuration>" + content + "</output_configuration>";
}

} // namespace

TEST_F(ConfigurationFileReader, FileWithEveryKeyFillsEveryField) {
    EngineConfiguration config;
    XMLParser::InitEngineConfigurationFromXML(kFixtureFolder / "Zendrix_Orvanta_Config.xml", "fleet", config);
    EXPECT_EQ(config.engineOperationMode, EngineOperationMode::ACTIVE_STATIC_MONITORING);
    EXPECT_EQ(config.domainId, 7);
    EXPECT_EQ(config.domainParticipantName, "FleetParticipants::Monitor");
    EXPECT_EQ(config.monitoredInterfaceName, "") << "read only in PASSIVE_DYNAMIC_MONITORING";
    EXPECT_EQ(config.ddsConfigurationFilesPath,
              (std::vector<std::string>{(kFixtureFolder / "dds/types_broad.xml").string(),
                                        (kFixtureFolder / "dds/participant.xml").string(), "/opt/fleet/qos/"}));
    EXPECT_EQ(config.threadPoolSize, 4u);
    EXPECT_EQ(config.booleanOutputFormat, BooleanFormat::STRING);
    EXPECT_EQ(config.charArrayOutputFormat, CharArrayFormat::STRING);
    EXPECT_EQ(config.byteArrayOutputFormat, ByteArrayFormat::BUFFER);
    EXPECT_EQ(config.enumOutputFormat, EnumFormat::VALUE_AND_NAME);
    EXPECT_TRUE(config.enableCSVOutput);
    EXPECT_EQ(config.CSVOutputPath, (kFixtureFolder / "logs").string());
    EXPECT_TRUE(config.enableJsonOutput);
    EXPECT_EQ(config.jsonFieldsOrderingFormat, JsonFieldsOrderingFormat::STANDARDIZED_UNORDERED);
    EXPECT_TRUE(config.enableMapOutput);
    EXPECT_FALSE(config.enableQuarnOutput);
    EXPECT_TRUE(config.parseROS2Constants);

    FactoryConfiguration factory;
    XMLParser::InitFactoryConfigurationFromXML(kFixtureFolder / "Zendrix_Orvanta_Config.xml", factory);
    EXPECT_EQ(factory.loggerConfiguration.verbosity, debug);
    EXPECT_EQ(factory.loggerConfiguration.maxFileSize, 10485760u);
    EXPECT_EQ(factory.loggerConfiguration.maxFiles, 5u);
    EXPECT_EQ(factory.loggerConfiguration.path, (kFixtureFolder / "logs").string());
}

TEST_F(ConfigurationFileReader, DirectoryStandsForTheDefaultFileInIt) {
    EngineConfiguration fromFolder;
    XMLParser::InitEngineConfigurationFromXML(kFixtureFolder, "", fromFolder);
    EXPECT_EQ(fromFolder.domainParticipantName, "FleetParticipants::Monitor");
    EXPECT_EQ(fromFolder.ddsConfigurationFilesPath.front(), (kFixtureFolder / "dds/types_broad.xml").string());

    const fs::path emptyFolder = kFixtureFolder / "logs";
    EngineConfiguration config;
    EXPECT_EQ(ErrorOf<std::runtime_error>(
                  [&] { XMLParser::InitEngineConfigurationFromXML(emptyFolder, "", config); }),
              "InitEngineConfigurationFromXML . Directory / file " +
                  (emptyFolder / "Zendrix_Orvanta_Config.xml").string() + " doesn't exist ");
    FactoryConfiguration factory;
    EXPECT_EQ(ErrorOf<std::runtime_error>([&] { XMLParser::InitFactoryConfigurationFromXML(emptyFolder, factory); }),
              " directory / file " + (emptyFolder / "Zendrix_Orvanta_Config.xml").string() + " doesn't exist");
}

TEST_F(ConfigurationFileReader, PipesDevicesAndFoldersAreRefusedAsNotRegularFiles) {
    const fs::path pipe = In("pipe.xml");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path folder = In("nested");
    fs::create_directories(folder / "Zendrix_Orvanta_Config.xml"); // the default name, but a folder
    const struct {
        fs::path given;
        fs::path shown;
    } cases[] = {{pipe, pipe}, {"/dev/null", "/dev/null"}, {folder, folder / "Zendrix_Orvanta_Config.xml"}};
    for (const auto& c : cases) {
        EngineConfiguration config;
        FactoryConfiguration factory;
        EXPECT_EQ(ErrorOf<std::runtime_error>([&] { XMLParser::InitEngineConfigurationFromXML(c.given, "", config); }),
                  "InitEngineConfigurationFromXML . Directory / file " + c.shown.string() + " is not a regular file");
        EXPECT_EQ(ErrorOf<std::runtime_error>([&] { XMLParser::InitFactoryConfigurationFromXML(c.given, factory); }),
                  " directory / file " + c.shown.string() + " is not a regular file");
        // The next read of a good file goes on as usual.
        EXPECT_NO_THROW(XMLParser::InitEngineConfigurationFromXML(kFixtureFolder, "", config)) << c.given;
    }
}

TEST_F(ConfigurationFileReader, MissingAndCorruptedFilesAreRefused) {
    const fs::path missing = kFixtureFolder / "absent.xml";
    EngineConfiguration config;
    FactoryConfiguration factory;
    EXPECT_EQ(ErrorOf<std::runtime_error>([&] { XMLParser::InitEngineConfigurationFromXML(missing, "", config); }),
              "InitEngineConfigurationFromXML . Directory / file " + missing.string() + " doesn't exist ");
    EXPECT_EQ(ErrorOf<std::runtime_error>([&] { XMLParser::InitFactoryConfigurationFromXML(missing, factory); }),
              " directory / file " + missing.string() + " doesn't exist");

    std::ofstream(File()) << "<Zendrix><engine><operation_mode>RECORD_DISSECTION</engine></Zendrix>";
    EXPECT_EQ(ErrorOf<std::runtime_error>([&] { XMLParser::InitEngineConfigurationFromXML(File(), "", config); }),
              "InitEngineConfigurationFromXML . " + P() + " is  corrupted");
    EXPECT_EQ(ErrorOf<std::runtime_error>([&] { XMLParser::InitFactoryConfigurationFromXML(File(), factory); }),
              " directory / file " + P() + " is corrupted");
}

TEST_F(ConfigurationFileReader, AbsentKeysKeepTheDefaultsAndAreLogged) {
    SKIP_UNLESS_LOGGED(trace);
    CapturedLog log;
    const EngineConfiguration config = ReadEngine(kRecord);
    const EngineConfiguration defaults;
    EXPECT_EQ(config.engineOperationMode, EngineOperationMode::RECORD_DISSECTION);
    EXPECT_EQ(config.threadPoolSize, defaults.threadPoolSize);
    EXPECT_EQ(config.domainId, -1);
    EXPECT_EQ(config.booleanOutputFormat, defaults.booleanOutputFormat);
    EXPECT_EQ(config.charArrayOutputFormat, defaults.charArrayOutputFormat);
    EXPECT_EQ(config.byteArrayOutputFormat, defaults.byteArrayOutputFormat);
    EXPECT_EQ(config.enumOutputFormat, defaults.enumOutputFormat);
    EXPECT_FALSE(config.enableCSVOutput || config.enableJsonOutput || config.enableMapOutput ||
                 config.enableQuarnOutput || config.parseROS2Constants);
    EXPECT_EQ(config.CSVOutputPath, "");
    EXPECT_EQ(config.ddsConfigurationFilesPath, std::vector<std::string>{In("")});

    const std::pair<const char*, const char*> lines[] = {
        {"debug", "thread_pool_size is not defined in config file. Setting by default to 1"},
        {"debug", "No engine_output.boolean_format is defined. Setting by default to NUMERIC"},
        {"debug", "No engine_output.char_array_format is defined. Setting by default to BYTE"},
        {"debug", "No engine_output.byte_array_format is defined. Setting by default to ELEMENT"},
        {"debug", "No engine_output.enum_format is defined. Setting by default to VALUE"},
        {"trace", "No csv_output is defined. Disabled by default"},
        {"trace", "No json_output is defined. Disabled by default"},
        {"trace", "No map_output is defined. Disabled by default"},
        {"trace", "No Quarn_output is defined. Disabled by default"},
        {"trace", "No parseROS2Constants is defined. Disabled by default"},
    };
    for (const auto& [severity, message] : lines) {
        EXPECT_EQ(log.Count(severity, message), 1u) << message;
    }
}

TEST_F(ConfigurationFileReader, ModeDecidesWhichMonitoringSectionIsRead) {
    const std::string active =
        "<active_monitoring><domain_id>3</domain_id><participant_name>L::P</participant_name></active_monitoring>"
        "<passive_dynamic_monitoring><monitored_nic_name>lo</monitored_nic_name></passive_dynamic_monitoring>";

    EngineConfiguration injection = ReadEngine("<operation_mode>MESSAGE_INJECTION</operation_mode>" + active);
    EXPECT_EQ(injection.domainId, -1);
    EXPECT_EQ(injection.domainParticipantName, "");
    EXPECT_EQ(injection.monitoredInterfaceName, "");

    EngineConfiguration passive = ReadEngine("<operation_mode>PASSIVE_DYNAMIC_MONITORING</operation_mode>" + active);
    EXPECT_EQ(passive.monitoredInterfaceName, "lo");
    EXPECT_EQ(passive.domainId, -1);

    EngineConfiguration dynamic = ReadEngine("<operation_mode>ACTIVE_DYNAMIC_MONITORING</operation_mode>" + active);
    EXPECT_EQ(dynamic.domainId, 3);
    EXPECT_EQ(dynamic.domainParticipantName, "L::P");
    EXPECT_EQ(dynamic.monitoredInterfaceName, "");

    SKIP_UNLESS_LOGGED(trace);

    CapturedLog log;
    EngineConfiguration noParticipant = ReadEngine(
        "<operation_mode>ACTIVE_DYNAMIC_MONITORING</operation_mode><active_monitoring><domain_id>255</domain_id>"
        "</active_monitoring>");
    EXPECT_EQ(noParticipant.domainId, 255);
    EXPECT_EQ(noParticipant.domainParticipantName, "");
    EXPECT_EQ(log.Count("debug", "no active_monitoring.domainParticipantName provided. Using the first "
                                 "domainParticipantName according to participantDefinition file"),
              1u);
    ReadEngine("<operation_mode>ACTIVE_STATIC_MONITORING</operation_mode>");
    EXPECT_EQ(log.Count("debug", "no active_monitoring.domain_id provided. Using the default domain id according "
                                 "to participantDefinition file"),
              1u);
}

TEST_F(ConfigurationFileReader, AcceptedSpellingsAndNumbers) {
    EXPECT_EQ(ReadEngine(Output("<boolean_format>numeric</boolean_format>")).booleanOutputFormat,
              BooleanFormat::NUMERIC);
    EXPECT_EQ(ReadEngine(Output("<byte_array_format>Buffer</byte_array_format>")).byteArrayOutputFormat,
              ByteArrayFormat::BUFFER);
    EXPECT_EQ(ReadEngine(Output("<enum_format>name</enum_format>")).enumOutputFormat, EnumFormat::NAME);
    EXPECT_TRUE(ReadEngine(Output("<map_output enabled=\"TRUE\"/>")).enableMapOutput);
    EXPECT_TRUE(ReadEngine(Output("<Quarn_output enabled=\"True\"/>")).enableQuarnOutput);
    EXPECT_FALSE(ReadEngine(Output("<map_output enabled=\"FALSE\"/>")).enableMapOutput);
    EXPECT_TRUE(ReadEngine(kRecord + "<introspection_configuration><parse_ROS2_constants>TRUE</parse_ROS2_constants>"
                                     "</introspection_configuration>")
                    .parseROS2Constants);
    EXPECT_EQ(ReadEngine(kRecord + "<thread_pool_size>2147483647</thread_pool_size>").threadPoolSize, 2147483647u);
    EXPECT_EQ(ReadEngine(kRecord + "<thread_pool_size> 12</thread_pool_size>").threadPoolSize, 12u);
    EXPECT_EQ(ReadEngine(kRecord + "<thread_pool_size>+3</thread_pool_size>").threadPoolSize, 3u);

    // JSON off: its field ordering is not read, even when invalid.
    const EngineConfiguration jsonOff =
        ReadEngine(Output("<json_output enabled=\"false\"><fields_ordering>SORTED</fields_ordering></json_output>"));
    EXPECT_FALSE(jsonOff.enableJsonOutput);
    EXPECT_EQ(jsonOff.jsonFieldsOrderingFormat, JsonFieldsOrderingFormat::TYPE_BASED_ORDERING);

    // CSV off skips its folder; on without a folder stores the configuration folder.
    EXPECT_EQ(ReadEngine(Output("<csv_output enabled=\"false\"><output_path>nowhere</output_path></csv_output>"))
                  .CSVOutputPath,
              "");
    EXPECT_EQ(ReadEngine(Output("<csv_output enabled=\"true\"/>")).CSVOutputPath, In(""));
}

TEST_F(ConfigurationFileReader, DDSPathsResolveAgainstTheConfigurationFolder) {
    struct Case {
        std::string list;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"<dds_configuration_files_path>types.xml;qos/</dds_configuration_files_path>",
         {In("types.xml"), In("qos/")}},
        {"<dds_configuration_files_path>/abs/types.xml;rel.xml</dds_configuration_files_path>",
         {"/abs/types.xml", In("rel.xml")}},
        {"<dds_configuration_files_path>a.xml;</dds_configuration_files_path>", {In("a.xml"), In("")}},
        {"<dds_configuration_files_path></dds_configuration_files_path>", {In("")}},
        {"", {In("")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadEngine(kRecord + c.list).ddsConfigurationFilesPath, c.expected) << c.list;
    }
}

TEST_F(ConfigurationFileReader, WrongEngineValuesAreRefusedWithTheFileNamed) {
    struct Case {
        std::string engine;
        std::string expected; // followed by the file path
    };
    const std::string modes = "[ACTIVE_STATIC_MONITORING, ACTIVE_DYNAMIC_MONITORING, PASSIVE_DYNAMIC_MONITORING, "
                              "RECORD_DISSECTION, MESSAGE_INJECTION, TYPE_INTROSPECTION] : ";
    const std::string static_ = "<operation_mode>ACTIVE_STATIC_MONITORING</operation_mode>";
    const std::string poolRange = "provided thread_pool_size is not in range [1,INT32_MAX] ";
    const Case cases[] = {
        {"<thread_pool_size>4</thread_pool_size>", "no operation_mode definition found in xml configuration file : "},
        {"<operation_mode>active_static_monitoring</operation_mode>",
         "engine operation_mode tag not in range. Supported value are - " + modes},
        {"<operation_mode> RECORD_DISSECTION</operation_mode>",
         "engine operation_mode tag not in range. Supported value are - " + modes},
        {"<operation_mode>PASSIVE_DYNAMIC_MONITORING</operation_mode>",
         "no monitored_nic_name definition found in xml configuration file : "},
        {static_ + "<active_monitoring><domain_id>-1</domain_id></active_monitoring>",
         "provided active_monitoring.domain_id is not in range [0,255] "},
        {static_ + "<active_monitoring><domain_id>256</domain_id></active_monitoring>",
         "provided active_monitoring.domain_id is not in range [0,255] "},
        {kRecord + "<thread_pool_size>0</thread_pool_size>", "provided thread_pool_size is not in range [1,INT32_MAX] "},
        {kRecord + "<thread_pool_size>2147483648</thread_pool_size>",
         "provided thread_pool_size is not in range [1,INT32_MAX] "},
        {kRecord + "<thread_pool_size>abc</thread_pool_size>", poolRange},
        {kRecord + "<thread_pool_size>2.5</thread_pool_size>", poolRange},
        {kRecord + "<thread_pool_size>1e9</thread_pool_size>", poolRange},
        {kRecord + "<thread_pool_size> 12abc</thread_pool_size>", poolRange},
        {kRecord + "<thread_pool_size>99999999999999999999</thread_pool_size>", poolRange},
        {kRecord + "<thread_pool_size>-</thread_pool_size>", poolRange},
        {static_ + "<active_monitoring><domain_id>one</domain_id></active_monitoring>",
         "provided active_monitoring.domain_id is not in range [0,255] "},
        {static_ + "<active_monitoring><domain_id>2.5</domain_id></active_monitoring>",
         "provided active_monitoring.domain_id is not in range [0,255] "},
        {static_ + "<active_monitoring><domain_id>7 </domain_id></active_monitoring>",
         "provided active_monitoring.domain_id is not in range [0,255] "},
        {Output("<boolean_format>YES</boolean_format>"),
         "Incorrect value inserted under boolean_format. Supported value are - [STRING, NUMERIC] "},
        {Output("<boolean_format> NUMERIC</boolean_format>"),
         "Incorrect value inserted under boolean_format. Supported value are - [STRING, NUMERIC] "},
        {Output("<char_array_format>CHARS</char_array_format>"),
         "Incorrect value inserted under csv_output.char_array_format. Supported value are - [STRING, BYTE] "},
        {Output("<byte_array_format>HEX</byte_array_format>"),
         "Incorrect value inserted under byte_array_format. Supported value are - [ELEMENT, BUFFER] "},
        {Output("<enum_format>ORDINAL</enum_format>"),
         "Incorrect value inserted under enumOutputFormat. Supported value are - [VALUE, NAME, VALUE_AND_NAME] "},
        {Output("<csv_output enabled=\"yes\"/>"),
         "Incorrect value inserted under csv_output. Supported value are - [TRUE, FALSE] "},
        {Output("<json_output enabled=\"1\"/>"),
         "Incorrect value inserted under json_output. Supported value are - [TRUE, FALSE] "},
        {Output("<json_output enabled=\"true\"><fields_ordering>SORTED</fields_ordering></json_output>"),
         "Incorrect value inserted under json_output.fields_ordering. Supported value are - [TYPE_BASED_ORDERING, "
         "STANDARDIZED_UNORDERED] "},
        {Output("<map_output enabled=\"on\"/>"),
         "Incorrect value inserted under map_output. Supported value are - [TRUE, FALSE] "},
        {Output("<Quarn_output enabled=\"off\"/>"),
         "Incorrect value inserted under Quarn_output. Supported value are - [TRUE, FALSE] "},
        {kRecord + "<introspection_configuration><parse_ROS2_constants>0</parse_ROS2_constants>"
                   "</introspection_configuration>",
         "Incorrect value inserted under parseROS2Constants. Supported value are - [TRUE, FALSE] "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineError(c.engine), c.expected + P()) << c.engine;
    }

    EXPECT_EQ(EngineError(Output("<csv_output enabled=\"true\"><output_path>nowhere</output_path></csv_output>")),
              "error dissecting provided csv output path - " + In("nowhere"));
    std::ofstream(m_scratch.Path() / "plain.txt") << "not a folder";
    EXPECT_EQ(EngineError(Output("<csv_output enabled=\"true\"><output_path>plain.txt</output_path></csv_output>")),
              "error dissecting provided csv output path - " + In("plain.txt"));
}

TEST_F(ConfigurationFileReader, UnreadableLoggerNumbersFailWithTheConversionError) {
    EXPECT_EQ(ErrorOf<std::invalid_argument>([&] { ReadFactory("<max_files>abc</max_files>"); }), "stol");
}

TEST_F(ConfigurationFileReader, FailedReadLeavesTheRecordUnchanged) {
    EngineConfiguration config;
    config.threadPoolSize = 9;
    config.ddsConfigurationFilesPath = {"kept.xml"};
    const std::string failing = "<operation_mode>MESSAGE_INJECTION</operation_mode><thread_pool_size>3"
                                "</thread_pool_size><output_configuration><map_output enabled=\"maybe\"/>"
                                "</output_configuration>";
    EXPECT_NE(ErrorOf<std::runtime_error>(
                  [&] { XMLParser::InitEngineConfigurationFromXML(Write(failing), "", config); }),
              "no error");
    EXPECT_EQ(config.engineOperationMode, EngineOperationMode::ACTIVE_DYNAMIC_MONITORING);
    EXPECT_EQ(config.threadPoolSize, 9u);
    EXPECT_EQ(config.ddsConfigurationFilesPath, std::vector<std::string>{"kept.xml"});

    FactoryConfiguration factory;
    EXPECT_NE(ErrorOf<std::out_of_range>([&] {
                  XMLParser::InitFactoryConfigurationFromXML(
                      Write("", "<verbosity>TRACE</verbosity><max_files>0</max_files>"), factory);
              }),
              "no error");
    EXPECT_EQ(factory.loggerConfiguration.verbosity, info);
    EXPECT_EQ(factory.loggerConfiguration.path, "");
}

TEST_F(ConfigurationFileReader, LoggingSectionValuesAndRefusals) {
    SKIP_UNLESS_LOGGED(trace);
    CapturedLog log;
    const LoggerConfiguration defaults = ReadFactory("");
    EXPECT_EQ(defaults.verbosity, info);
    EXPECT_EQ(defaults.maxFiles, 1u);
    EXPECT_EQ(defaults.path, In("")) << "the log folder is always set";
    EXPECT_EQ(log.Count("debug", "Cannot detect logger verbosity definition in xml configuration file. Setting to "
                                 "default value = 2"),
              1u);

    EXPECT_EQ(ReadFactory("<verbosity>FATAL</verbosity>").verbosity, fatal);
    EXPECT_EQ(ReadFactory("<max_files>2147483647</max_files>").maxFiles, 2147483647u);
    EXPECT_EQ(ReadFactory("<max_files>12abc</max_files>").maxFiles, 12u);
    EXPECT_EQ(ReadFactory("<max_file_byte_size>4096</max_file_byte_size>").maxFileSize, 4096u);
    fs::create_directory(m_scratch.Path() / "logs");
    EXPECT_EQ(ReadFactory("<path>logs</path>").path, In("logs"));
    EXPECT_EQ(ReadFactory("<path>" + m_scratch.Path().string() + "</path>").path, m_scratch.Path().string());

    struct Case {
        std::string logging;
        std::string expected;
    };
    const Case outOfRange[] = {
        {"<verbosity>info</verbosity>",
         " Logger verbosity provided value is not valid info. Valid values are = [FATAL, ERROR, WARNING, INFO, "
         "DEBUG, TRACE]"},
        {"<max_files>0</max_files>", "logger max_files provided value is not in range [1,INT32_MAX] - 0"},
        {"<max_files>2147483648</max_files>",
         "logger max_files provided value is not in range [1,INT32_MAX] - 2147483648"},
        {"<max_files>-5</max_files>", "logger max_files provided value is not in range [1,INT32_MAX] - -5"},
        {"<max_file_byte_size>0</max_file_byte_size>",
         "logger max_file_size provided value is not in range [1,INT32_MAX] - 0"},
    };
    for (const Case& c : outOfRange) {
        EXPECT_EQ(ErrorOf<std::out_of_range>([&] { ReadFactory(c.logging); }), c.expected) << c.logging;
    }
    EXPECT_EQ(ErrorOf<std::runtime_error>([&] { ReadFactory("<path>nowhere</path>"); }),
              "provided logger path doesn't exist - " + In("nowhere"));
}

// A file named without a folder lives in the working directory: its relative values resolve there.
TEST_F(ConfigurationFileReader, BareFileNameResolvesAgainstTheWorkingDirectory) {
    Write(kRecord + "<dds_configuration_files_path>types.xml</dds_configuration_files_path>"
                    "<output_configuration><csv_output enabled=\"true\"/></output_configuration>",
          "<verbosity>WARNING</verbosity>");
    m_scratch.EnterAsWorkingDirectory();

    EngineConfiguration config;
    XMLParser::InitEngineConfigurationFromXML("Zendrix_Orvanta_Config.xml", "", config);
    EXPECT_EQ(config.ddsConfigurationFilesPath, std::vector<std::string>{"./types.xml"});
    EXPECT_EQ(config.CSVOutputPath, "./");

    FactoryConfiguration factory;
    XMLParser::InitFactoryConfigurationFromXML("Zendrix_Orvanta_Config.xml", factory);
    EXPECT_EQ(factory.loggerConfiguration.verbosity, warning);
    EXPECT_EQ(factory.loggerConfiguration.path, "./");
}
