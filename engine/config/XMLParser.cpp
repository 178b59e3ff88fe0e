/*
 * Reads the factory and engine settings from a configuration file, and checks DDS-XML files
 * against the embedded schemas and the naming rules of QoS profiles. Both Init methods load the
 * file, fill a copy of the caller's record through the Read helpers and assign the copy as the
 * last step. Words are matched against constant tables, and a wrong value throws. ValidateDDSXml
 * keeps its libxml2 state in process-wide globals and so validates one file at a time.
 * ValidateQoSDefinition fills a set of profile names; ValidateBaseNameQoS checks references
 * against such a set, which must be filled first.
 */
#include "config/XMLParser.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <libxml/parser.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <tuple>

#include "config/ConfigurationFile.h"
#include "config/LibxmlUtils.h"
#include "config/PugiXMLUtils.h"
#include "core/Logger.h"
#include "dissection/CommonHelperFunctions.h"
#include "schemas/DDSProfilesSchema.h"
#include "schemas/DDSTopicTypesSchema.h"

using Zendrix::EngineConfiguration;
using Zendrix::EngineOperationMode;
using Zendrix::FactoryConfiguration;
using Zendrix::LoggerConfiguration;

namespace {

namespace fs = std::filesystem;

// ---- Engine-configuration file ----

template <typename T>
struct NamedValue {
    // In the tables below the names view string literals, which live as long as the program.
    std::string_view name;
    T value;
};

template <typename T, std::size_t N>
using NameTable = std::array<NamedValue<T>, N>;

// These words are looked up without changing their case, so "info" is not accepted for INFO.
constexpr NameTable<Zendrix::LogSeverityLevel, 6> kVerbosities{{{"TRACE", Zendrix::trace},
                                                                {"DEBUG", Zendrix::debug},
                                                                {"INFO", Zendrix::info},
                                                                {"WARNING", Zendrix::warning},
                                                                {"ERROR", Zendrix::error},
                                                                {"FATAL", Zendrix::fatal}}};

// Matched case-sensitively, like the verbosities.
constexpr NameTable<EngineOperationMode, 6> kOperationModes{
    {{"ACTIVE_STATIC_MONITORING", EngineOperationMode::ACTIVE_STATIC_MONITORING},
     {"ACTIVE_DYNAMIC_MONITORING", EngineOperationMode::ACTIVE_DYNAMIC_MONITORING},
     {"PASSIVE_DYNAMIC_MONITORING", EngineOperationMode::PASSIVE_DYNAMIC_MONITORING},
     {"RECORD_DISSECTION", EngineOperationMode::RECORD_DISSECTION},
     {"MESSAGE_INJECTION", EngineOperationMode::MESSAGE_INJECTION},
     {"TYPE_INTROSPECTION", EngineOperationMode::TYPE_INTROSPECTION}}};

// The text is upper-cased before it is looked up in this and the other format tables, so a new
// entry must be written in upper case to be found.
constexpr NameTable<Zendrix::BooleanFormat, 2> kBooleanFormats{
    {{"STRING", Zendrix::BooleanFormat::STRING}, {"NUMERIC", Zendrix::BooleanFormat::NUMERIC}}};

constexpr NameTable<Zendrix::CharArrayFormat, 2> kCharArrayFormats{
    {{"STRING", Zendrix::CharArrayFormat::STRING}, {"BYTE", Zendrix::CharArrayFormat::BYTE}}};

constexpr NameTable<Zendrix::ByteArrayFormat, 2> kByteArrayFormats{
    {{"ELEMENT", Zendrix::ByteArrayFormat::ELEMENT}, {"BUFFER", Zendrix::ByteArrayFormat::BUFFER}}};

constexpr NameTable<Zendrix::EnumFormat, 3> kEnumFormats{{{"VALUE", Zendrix::EnumFormat::VALUE},
                                                          {"NAME", Zendrix::EnumFormat::NAME},
                                                          {"VALUE_AND_NAME", Zendrix::EnumFormat::VALUE_AND_NAME}}};

constexpr NameTable<Zendrix::JsonFieldsOrderingFormat, 2> kFieldOrderings{
    {{"TYPE_BASED_ORDERING", Zendrix::JsonFieldsOrderingFormat::TYPE_BASED_ORDERING},
     {"STANDARDIZED_UNORDERED", Zendrix::JsonFieldsOrderingFormat::STANDARDIZED_UNORDERED}}};

// The text is lower-cased before the lookup, so "TRUE" and "True" match, while "1" is refused.
constexpr NameTable<bool, 2> kSwitches{{{"true", true}, {"false", false}}};

// Returns a pointer into the table, or null when no name is equal to the word. The tables have
// static storage, so the pointer stays valid.
template <typename T, std::size_t N>
const T* FindByName(const NameTable<T, N>& table, const std::string& word) {
    for (const NamedValue<T>& entry : table) {
        if (entry.name == word) {
            return &entry.value;
        }
    }
    return nullptr;
}

// Sets field from a non-empty word of the table and returns true; returns false for the empty word. A word outside
// the table fails with invalidMessage.
template <typename T, std::size_t N>
bool ReadWord(const std::string& word, const NameTable<T, N>& table, T& field, const std::string& invalidMessage) {
    if (word.empty()) {
        // The field keeps its value, which is how an absent setting falls back to what the record
        // already holds. Callers use the false result just to log that.
        return false;
    }
    const T* value = FindByName(table, word);
    if (value == nullptr) {
        throw std::runtime_error(invalidMessage);
    }
    field = *value;
    return true;
}

// Value formats are compared upper-cased and switches lower-cased, with the global locale.
std::string Upper(const std::string& text) {
    return boost::algorithm::to_upper_copy(text);
}

std::string Lower(const std::string& text) {
    return boost::algorithm::to_lower_copy(text);
}

// Numbers are read as std::stol reads them (leading number, trailing text ignored); its errors pass unchanged.
long ReadNumber(const std::string& text) {
    // "2.5" gives 2, while "abc" throws std::invalid_argument and a number too big for long throws
    // std::out_of_range.
    return std::stol(text);
}

// A whole integer: leading blanks and a sign, then only digits ("2.5", "12abc" and "abc" are none). Empty when
// the text is not one or does not fit 64 bits.
std::optional<long> ReadWholeInteger(const std::string& text) {
    size_t position = 0;
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position])) != 0) {
        ++position;
    }
    const size_t sign = position < text.size() && (text[position] == '+' || text[position] == '-') ? 1 : 0;
    const size_t digits = position + sign;
    // For " -7" position is 1, sign is 1 and digits is 2, so "7" is checked. An empty text or a
    // lone "+" has digits equal to the size and gives no value; a blank after the number also
    // fails, as it is not a digit.
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos) {
        return std::nullopt;
    }
    // The check above guarantees at least one digit and nothing after the digits, so overflow is
    // the one conversion error left to handle.
    try {
        return std::stol(text);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

bool IsPositiveInt32(long value) {
    // One unsigned comparison covers both ends of the range: 1 becomes 0 and 2147483647 becomes
    // 2147483646, which pass, while 0 wraps to the largest 64-bit value and negative numbers stay
    // huge, so both fail.
    return static_cast<uint64_t>(value) - 1 <= 2147483646u;
}

// Fills the logger record from the logging element of the factory section. Verbosity and the two
// limits are optional and keep their present values when absent, while the log folder is set on
// each call and must exist.
void ReadLogging(const ConfigurationFile& file, LoggerConfiguration& logger) {
    const pugi::xml_node logging = file.Section("factory").child("logging");

    const std::string verbosity = ConfigurationFile::Text(logging, "verbosity");
    if (verbosity.empty()) {
        ZLOG_DEBUG << "Cannot detect logger verbosity definition in xml configuration file. Setting to default value = "
                   << static_cast<int>(logger.verbosity);
    } else if (const Zendrix::LogSeverityLevel* level = FindByName(kVerbosities, verbosity)) {
        logger.verbosity = *level;
    } else {
        throw std::out_of_range(" Logger verbosity provided value is not valid " + verbosity +
                                ". Valid values are = [FATAL, ERROR, WARNING, INFO, DEBUG, TRACE]");
    }

    const std::string maxFileSize = ConfigurationFile::Text(logging, "max_file_byte_size");
    if (!maxFileSize.empty()) {
        // Read with the lenient ReadNumber, so text after the number does not cause an error here,
        // unlike in thread_pool_size.
        const long value = ReadNumber(maxFileSize);
        if (!IsPositiveInt32(value)) {
            throw std::out_of_range("logger max_file_size provided value is not in range [1,INT32_MAX] - " +
                                    std::to_string(value));
        }
        logger.maxFileSize = static_cast<uint64_t>(value);
    }

    const std::string maxFiles = ConfigurationFile::Text(logging, "max_files");
    if (!maxFiles.empty()) {
        const long value = ReadNumber(maxFiles);
        if (!IsPositiveInt32(value)) {
            throw std::out_of_range("logger max_files provided value is not in range [1,INT32_MAX] - " +
                                    std::to_string(value));
        }
        logger.maxFiles = static_cast<uint64_t>(value);
    }

    // The log folder is always set: an absent path means the configuration folder.
    const fs::path folder = file.Resolve(ConfigurationFile::Text(logging, "path"));
    std::error_code error;
    // With the error_code overload, a failed query counts as "not a directory" instead of throwing
    // a filesystem error of its own.
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error("provided logger path doesn't exist - " + folder.string());
    }
    logger.path = folder.string();
}

void ReadActiveMonitoring(const pugi::xml_node& engine, const std::string& filePath, EngineConfiguration& config) {
    const pugi::xml_node active = engine.child("active_monitoring");

    const std::string domainId = ConfigurationFile::Text(active, "domain_id");
    if (domainId.empty()) {
        ZLOG_DEBUG << "no active_monitoring.domain_id provided. Using the default domain id according to "
                      "participantDefinition file";
    } else {
        const std::optional<long> value = ReadWholeInteger(domainId);
        // The cast turns a negative number into a huge one, so a single comparison refuses -1 as
        // well as 256, while 0 and 255 pass.
        if (!value || static_cast<uint64_t>(*value) > 255u) {
            throw std::runtime_error("provided active_monitoring.domain_id is not in range [0,255] " + filePath);
        }
        config.domainId = *value;
    }

    // Assigned even when the text is empty, so an absent name clears the one the record came in
    // with. The domain id, in contrast, keeps its old value when absent.
    config.domainParticipantName = ConfigurationFile::Text(active, "participant_name");
    if (config.domainParticipantName.empty()) {
        ZLOG_DEBUG << "no active_monitoring.domainParticipantName provided. Using the first domainParticipantName "
                      "according to participantDefinition file";
    }
}

void ReadDDSConfigurationFilesPath(const ConfigurationFile& file, const pugi::xml_node& engine,
                                   EngineConfiguration& config) {
    const std::string list = ConfigurationFile::Text(engine, "dds_configuration_files_path");
    try {
        // An absent list gives one empty piece, which resolves to the configuration folder.
        for (const std::string& piece : CommonHelperFunctions::SplitString(list, ";")) {
            // Appends to the paths the record already holds; it does not replace them. Whether a
            // path exists is not checked here.
            config.ddsConfigurationFilesPath.push_back(file.Resolve(piece).string());
        }
    } catch (const std::exception& e) {
        // Any failure in splitting or resolving is reported with the whole list as the user wrote
        // it, not just with the piece that failed.
        throw std::runtime_error("error dissecting dds_configuration_files_path - " + list + " .error: " + e.what());
    }
}

void ReadThreadPoolSize(const pugi::xml_node& engine, const std::string& filePath, EngineConfiguration& config) {
    const std::string size = ConfigurationFile::Text(engine, "thread_pool_size");
    if (size.empty()) {
        ZLOG_DEBUG << "thread_pool_size is not defined in config file. Setting by default to "
                   << config.threadPoolSize;
        return;
    }
    const std::optional<long> value = ReadWholeInteger(size);
    // Text that is not a whole integer and a number out of range share one error: "4x", "0" and
    // "-2" all end here.
    if (!value || !IsPositiveInt32(*value)) {
        throw std::runtime_error("provided thread_pool_size is not in range [1,INT32_MAX] " + filePath);
    }
    config.threadPoolSize = static_cast<uint64_t>(*value);
}

// Reads four independent format settings. An absent one is logged but not assigned, so the field
// keeps the value from the caller's record; the default named in the log is fixed text.
void ReadValueFormats(const pugi::xml_node& output, const std::string& filePath, EngineConfiguration& config) {
    if (!ReadWord(Upper(ConfigurationFile::Text(output, "boolean_format")), kBooleanFormats,
                  config.booleanOutputFormat,
                  "Incorrect value inserted under boolean_format. Supported value are - [STRING, NUMERIC] " +
                      filePath)) {
        ZLOG_DEBUG << "No engine_output.boolean_format is defined. Setting by default to NUMERIC";
    }
    if (!ReadWord(Upper(ConfigurationFile::Text(output, "char_array_format")), kCharArrayFormats,
                  config.charArrayOutputFormat,
                  "Incorrect value inserted under csv_output.char_array_format. Supported value are - [STRING, BYTE] " +
                      filePath)) {
        ZLOG_DEBUG << "No engine_output.char_array_format is defined. Setting by default to BYTE";
    }
    if (!ReadWord(Upper(ConfigurationFile::Text(output, "byte_array_format")), kByteArrayFormats,
                  config.byteArrayOutputFormat,
                  "Incorrect value inserted under byte_array_format. Supported value are - [ELEMENT, BUFFER] " +
                      filePath)) {
        ZLOG_DEBUG << "No engine_output.byte_array_format is defined. Setting by default to ELEMENT";
    }
    if (!ReadWord(Upper(ConfigurationFile::Text(output, "enum_format")), kEnumFormats, config.enumOutputFormat,
                  "Incorrect value inserted under enumOutputFormat. Supported value are - [VALUE, NAME, "
                  "VALUE_AND_NAME] " +
                      filePath)) {
        ZLOG_DEBUG << "No engine_output.enum_format is defined. Setting by default to VALUE";
    }
}

// Reads the enabled attribute of an output element; name is the element's name as the messages give it.
void ReadOutputSwitch(const pugi::xml_node& output, const char* name, const std::string& filePath, bool& field) {
    // pugixml gives empty text both for a missing element and for a missing attribute, so either
    // one leaves the field unchanged.
    if (!ReadWord(Lower(output.child(name).attribute("enabled").value()), kSwitches, field,
                  std::string("Incorrect value inserted under ") + name +
                      ". Supported value are - [TRUE, FALSE] " + filePath)) {
        ZLOG_TRACE << "No " << name << " is defined. Disabled by default";
    }
}

void ReadOutputs(const ConfigurationFile& file, const pugi::xml_node& engine, const std::string& filePath,
                 EngineConfiguration& config) {
    const pugi::xml_node output = engine.child("output_configuration");
    ReadValueFormats(output, filePath, config);

    ReadOutputSwitch(output, "csv_output", filePath, config.enableCSVOutput);
    // The folder is looked at only when CSV output is enabled, so a disabled output may name a
    // folder that does not exist. With no output_path, Resolve gets an empty text, as for the log
    // folder.
    if (config.enableCSVOutput) {
        const fs::path folder = file.Resolve(ConfigurationFile::Text(output.child("csv_output"), "output_path"));
        std::error_code error;
        const fs::file_status status = fs::status(folder, error);
        if (status.type() != fs::file_type::directory) {
            // A folder that is not there is no failure of the query itself.
            const bool queryFailed = error && status.type() != fs::file_type::not_found;
            // The system's reason is added just when the query itself failed; for a missing folder
            // or a path to a file, the message ends after the path.
            throw std::runtime_error("error dissecting provided csv output path - " + folder.string() +
                                     (queryFailed ? " " + error.message() : std::string()));
        }
        config.CSVOutputPath = folder.string();
    }

    ReadOutputSwitch(output, "json_output", filePath, config.enableJsonOutput);
    // The enabled flag is tested first, so with JSON output off the ordering is neither read nor
    // reported, even when its word is wrong.
    if (config.enableJsonOutput &&
        !ReadWord(Upper(ConfigurationFile::Text(output.child("json_output"), "fields_ordering")), kFieldOrderings,
                  config.jsonFieldsOrderingFormat,
                  "Incorrect value inserted under json_output.fields_ordering. Supported value are - "
                  "[TYPE_BASED_ORDERING, STANDARDIZED_UNORDERED] " +
                      filePath)) {
        ZLOG_DEBUG << "No json_output.fields_ordering is defined. Setting by default to TYPE_BASED_ORDERING";
    }

    ReadOutputSwitch(output, "map_output", filePath, config.enableMapOutput);
    ReadOutputSwitch(output, "Quarn_output", filePath, config.enableQuarnOutput);
}

void ReadIntrospection(const pugi::xml_node& engine, const std::string& filePath, EngineConfiguration& config) {
    const pugi::xml_node introspection = engine.child("introspection_configuration");
    // Lower-cased like the output switches, but taken from the element's text instead of an
    // enabled attribute.
    if (!ReadWord(Lower(ConfigurationFile::Text(introspection, "parse_ROS2_constants")), kSwitches,
                  config.parseROS2Constants,
                  "Incorrect value inserted under parseROS2Constants. Supported value are - [TRUE, FALSE] " +
                      filePath)) {
        ZLOG_TRACE << "No parseROS2Constants is defined. Disabled by default";
    }
}

// ---- DDS-XML validation ----

std::string EmbeddedText(const unsigned char* bytes, uint32_t length) {
    // The length is passed explicitly, so the embedded bytes need no terminating zero.
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Compiles the schemas the first time; both stay for the life of the process. Called under validationMutex.
void EnsureSchemaContexts() {
    using namespace LibxmlUtils;
    try {
        // Each schema has its own null test. A load that throws does so before the assignment, so
        // its globals stay null and the next call tries again, while a schema that was already
        // compiled is not built twice.
        if (rtiDdsProfilesValidationContext == nullptr) {
            std::tie(rtiDdsProfilesSchemaParserContext, rtiDdsProfilesXmlSchemaPtr, rtiDdsProfilesValidationContext) =
                LoadSchemeValidationContext(
                    EmbeddedText(Zendrix::embedded::DDSProfilesSchema, Zendrix::embedded::DDSProfilesSchemaLength),
                    "rti_dds_profiles");
        }
        if (rtiDdsTopicTypesValidationContext == nullptr) {
            std::tie(rtiDdsTopicTypesSchemaParserContext, rtiDdsTopicTypesXmlSchemaPtr,
                     rtiDdsTopicTypesValidationContext) =
                LoadSchemeValidationContext(EmbeddedText(Zendrix::embedded::DDSTopicTypesSchema,
                                                         Zendrix::embedded::DDSTopicTypesSchemaLength),
                                            "rti_dds_topic_types");
        }
    } catch (const std::exception& e) {
        ZLOG_ERROR << "Error: Failed to load schemas:" << e.what();
        // The caller gets a plain std::exception without the reason, which is found only in the
        // log. A handler for std::runtime_error does not catch it.
        throw std::exception();
    }
}

struct XmlDocumentDeleter {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};

// Freeing a libxml2 parser context does not free the document it produced, which is why the
// document has a deleter of its own.
struct ParserContextDeleter {
    void operator()(xmlParserCtxtPtr context) const { xmlFreeParserCtxt(context); }
};

// A document type declaration can declare entities that the validator expands at every reference, so that a small
// file stands for gigabytes of text. DDS-XML has no use for one: such a document, or one that is not well-formed,
// is refused before libxml2 reads it.
void RefuseDocumentType(const std::string& filePath) {
    pugi::xml_document probe;
    // parse_minimal alone would skip a document type declaration without leaving a trace;
    // parse_doctype turns it into a node that the loop below can find.
    const pugi::xml_parse_result parsed = probe.load_file(filePath.c_str(), pugi::parse_minimal | pugi::parse_doctype);
    if (!parsed) {
        throw std::runtime_error("Error: Failed to parse XML document:" + filePath + " : " +
                                 PugiXMLUtils::DescribeParseFailure(parsed));
    }
    // The declaration stands before the root element, so looking at the document's direct children
    // is enough.
    for (const pugi::xml_node& node : probe.children()) {
        if (node.type() == pugi::node_doctype) {
            throw std::runtime_error("XML document " + filePath +
                                     " has a document type declaration (<!DOCTYPE ...>); DDS-XML files take none, "
                                     "so it is refused before validation");
        }
    }
}

// libxml2's reason for the failed parse of context, with its line; empty when it recorded none.
std::string ParserError(xmlParserCtxtPtr context) {
    const xmlError& error = context->lastError;
    if (error.message == nullptr) {
        return {};
    }
    std::string message = error.message;
    // libxml2 ends its messages with a line break; it is cut off so that the text fits on one line
    // of a log or an exception.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return " : line " + std::to_string(error.line) + " : " + message;
}

} // namespace

void XMLParser::InitFactoryConfigurationFromXML(const std::filesystem::path& configurationFilePath,
                                                FactoryConfiguration& factoryConfiguration) {
    ConfigurationFile file;
    switch (file.Load(configurationFilePath)) {
    case ConfigurationFile::LoadStatus::MISSING:
        throw std::runtime_error(" directory / file " + file.FilePath().string() + " doesn't exist");
    case ConfigurationFile::LoadStatus::NOT_REGULAR:
        throw std::runtime_error(" directory / file " + file.FilePath().string() + " is not a regular file");
    case ConfigurationFile::LoadStatus::CORRUPTED:
        throw std::runtime_error(" directory / file " + file.FilePath().string() + " is corrupted");
    // LOADED is the one status that leaves the switch; the others throw, so the file's content is
    // read only after a successful load.
    case ConfigurationFile::LoadStatus::LOADED:
        break;
    }
    // Filled on a copy, so that a failure leaves the caller's record as it was.
    LoggerConfiguration logger = factoryConfiguration.loggerConfiguration;
    // Besides std::runtime_error this can throw std::out_of_range and std::invalid_argument. Those
    // two derive from std::logic_error, so a caller that catches just std::runtime_error does not
    // see them.
    ReadLogging(file, logger);
    factoryConfiguration.loggerConfiguration = logger;
}

void XMLParser::InitEngineConfigurationFromXML(const std::filesystem::path& configurationFilePath,
                                               std::string /*engineConfigurationName*/,
                                               EngineConfiguration& engineConfiguration) {
    ConfigurationFile file;
    switch (file.Load(configurationFilePath)) {
    case ConfigurationFile::LoadStatus::MISSING:
        throw std::runtime_error("InitEngineConfigurationFromXML . Directory / file " + file.FilePath().string() +
                                 " doesn't exist ");
    case ConfigurationFile::LoadStatus::NOT_REGULAR:
        throw std::runtime_error("InitEngineConfigurationFromXML . Directory / file " + file.FilePath().string() +
                                 " is not a regular file");
    case ConfigurationFile::LoadStatus::CORRUPTED:
        throw std::runtime_error("InitEngineConfigurationFromXML . " + file.FilePath().string() + " is  corrupted");
    case ConfigurationFile::LoadStatus::LOADED:
        break;
    }
    const std::string filePath = file.FilePath().string();
    const pugi::xml_node engine = file.Section("engine");
    // Filled on a copy, so that a failure leaves the caller's record as it was.
    EngineConfiguration config = engineConfiguration;

    const std::string mode = ConfigurationFile::Text(engine, "operation_mode");
    // The mode is mandatory, and it has to be tested here because ReadWord accepts an empty word
    // and would silently keep the mode already in the record.
    if (mode.empty()) {
        throw std::runtime_error("no operation_mode definition found in xml configuration file : " + filePath);
    }
    ReadWord(mode, kOperationModes, config.engineOperationMode,
             "engine operation_mode tag not in range. Supported value are - [ACTIVE_STATIC_MONITORING, "
             "ACTIVE_DYNAMIC_MONITORING, PASSIVE_DYNAMIC_MONITORING, RECORD_DISSECTION, MESSAGE_INJECTION, "
             "TYPE_INTROSPECTION] : " +
                 filePath);

    // Only the settings that belong to the chosen mode are read, so a wrong domain_id is not
    // reported in passive mode, and a missing adapter name matters in no other mode.
    switch (config.engineOperationMode) {
    case EngineOperationMode::PASSIVE_DYNAMIC_MONITORING:
        config.monitoredInterfaceName =
            ConfigurationFile::Text(engine.child("passive_dynamic_monitoring"), "monitored_nic_name");
        // Just an empty name is refused; whether the host has such an adapter is not checked here.
        if (config.monitoredInterfaceName.empty()) {
            throw std::runtime_error("no monitored_nic_name definition found in xml configuration file : " +
                                     filePath);
        }
        break;
    case EngineOperationMode::ACTIVE_STATIC_MONITORING:
    case EngineOperationMode::ACTIVE_DYNAMIC_MONITORING:
        ReadActiveMonitoring(engine, filePath, config);
        break;
    default:
        // The other modes take the domain and participant of the participant definition.
        break;
    }

    // These four run in every mode. They write to separate fields, so their order decides just
    // which error is reported first when several settings are wrong.
    ReadDDSConfigurationFilesPath(file, engine, config);
    ReadThreadPoolSize(engine, filePath, config);
    ReadOutputs(file, engine, filePath, config);
    ReadIntrospection(engine, filePath, config);

    engineConfiguration = std::move(config);
}

// Checks one file against the schema for its type. A document that breaks the schema is a normal
// result, false with the collected lines, while a file that cannot be read, is not well-formed or
// declares a document type throws.
std::pair<bool, std::vector<std::string>> XMLParser::ValidateDDSXml(std::string filePath, DDSFileType fileType) {
    ZLOG_DEBUG << "validating scheme of \"" << filePath << "\"";
    try {
        // Done before the lock is taken, because it touches none of the shared state. The file is
        // therefore read twice, once here by pugixml and once below by libxml2.
        RefuseDocumentType(filePath);
    } catch (const std::runtime_error& error) {
        ZLOG_ERROR << error.what();
        throw;
    }
    // The compiled schemas, their validation contexts and the error list are shared by the whole process.
    std::lock_guard<std::mutex> lock(LibxmlUtils::validationMutex);
    // Must come after the lock, since two threads could otherwise both find the globals null and
    // compile the schemas at the same time.
    EnsureSchemaContexts();

    xmlInitParser();
    const std::unique_ptr<xmlParserCtxt, ParserContextDeleter> parser(xmlNewParserCtxt());
    if (parser == nullptr) {
        throw std::runtime_error("Error: Failed to parse XML document:" + filePath + " : no parser context");
    }
    // No network access while reading user files; the parser's own diagnostics are not printed.
    std::unique_ptr<xmlDoc, XmlDocumentDeleter> document(xmlCtxtReadFile(
        parser.get(), filePath.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (document == nullptr) {
        const std::string message = "Error: Failed to parse XML document:" + filePath + ParserError(parser.get());
        ZLOG_ERROR << message;
        throw std::runtime_error(message);
    }

    // The handler only appends, so without this the result would also contain the lines of the
    // previous validation.
    LibxmlUtils::validationErrorsList.clear();
    // The validation context is reused from call to call. Every file type other than DDS_DOCUMENT
    // is checked against the topic types schema.
    xmlSchemaValidCtxtPtr context = fileType == DDS_DOCUMENT ? LibxmlUtils::rtiDdsProfilesValidationContext
                                                             : LibxmlUtils::rtiDdsTopicTypesValidationContext;
    const int result = xmlSchemaValidateDoc(context, document.get());
    bool valid = false;
    // libxml2 returns 0 for a valid document, a positive error code for an invalid one and a
    // negative number when the validation itself failed. In the last case a line is added by hand,
    // so that the caller does not get false with an empty list.
    if (result == 0) {
        ZLOG_DEBUG << "XML document is valid according to the XSD schema: \"" << filePath << "\"";
        valid = true;
    } else if (result > 0) {
        ZLOG_ERROR << "XML document is invalid according to the XSD schema: \"" << filePath << "\"";
    } else {
        ZLOG_ERROR << "An error occurred while validating the XML document.\"" << filePath << "\"";
        LibxmlUtils::validationErrorsList.push_back("An error occurred while validating the XML document");
    }
    // The list is copied into the result before the lock is released, so a later validation cannot
    // change it. Warnings land in the same list, which means that a valid document can come back
    // with lines too.
    return {valid, LibxmlUtils::validationErrorsList};
}

// Collects names of the form library::profile in the caller's set and checks each base_name on the
// way. The set is not cleared, so with the same set passed for several files, duplicates are found
// across them and a profile can build on one from an earlier file.
void XMLParser::ValidateQoSDefinition(const pugi::xml_node& ddsNode, std::set<std::string>& qosProfileNames) {
    for (const pugi::xml_node& library : ddsNode.children("qos_library")) {
        const std::string libraryName = library.attribute("name").value();
        for (const pugi::xml_node& profile : library.children("qos_profile")) {
            const std::string profileName = libraryName + "::" + profile.attribute("name").value();
            if (qosProfileNames.count(profileName) != 0) {
                throw std::runtime_error("Duplicate qos profiles definitions were found for - " + profileName);
            }
            // Checked before the profile is recorded, so that a profile cannot name itself as its base.
            const std::string baseName = profile.attribute("base_name").value();
            // A base may be written in full or relative to its own library: in library Lib, "Base"
            // matches a recorded "Base" or "Lib::Base". Only profiles recorded so far count, so a
            // base has to be defined before the profiles that use it.
            if (!baseName.empty() && qosProfileNames.count(baseName) == 0 &&
                qosProfileNames.count(libraryName + "::" + baseName) == 0) {
                throw std::runtime_error("Cannot find a base_name = '" + baseName + "' for profile - " +
                                         profileName);
            }
            qosProfileNames.insert(profileName);
        }
    }
}

// Checks the base_name elements directly under a QoS node. Here no library is added to the name,
// so the reference must equal a recorded name such as "Lib::Base" exactly.
void XMLParser::ValidateBaseNameQoS(const pugi::xml_node& qosNode, const std::set<std::string>& qosProfileNames) {
    for (const pugi::xml_node& baseName : qosNode.children("base_name")) {
        for (const pugi::xml_node& item : baseName.children()) {
            std::string name;
            // The name may be wrapped in a child element or written as plain text or CDATA inside
            // base_name. For other nodes, such as comments, the name stays empty and the check is
            // skipped.
            if (item.type() == pugi::node_element) {
                name = item.child_value();
            } else if (item.type() == pugi::node_pcdata || item.type() == pugi::node_cdata) {
                name = item.value();
            }
            if (!name.empty() && qosProfileNames.count(name) == 0) {
                throw std::runtime_error("Cannot find base_name qos profile - '" + name);
            }
        }
    }
}
