/*
 * Loads the configured DDS-XML files into a document store and answers type lookups from it. Init
 * walks the configured paths, and AddDDSConfigFile sends each file by its root element to
 * AddTypesFile or AddDdsFile, the latter calling back into AddDDSConfigFile for its includes. Type
 * files are first collected as include lines and reach the store when
 * LoadDDSTypeFilesToQosProvider rebuilds it, whereas a dds file rebuilds it at once. The store is
 * replaced, not edited, so a pointer taken earlier still refers to the older one. The internal
 * types live in a second store, which InitInternalTypes must fill before ExtractDynamicType is
 * asked for one of them.
 */
#include "config/EngineDDSConfig.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>

#include "config/CurrentDirectoryScope.h"
#include "config/InternalTypesXml.h"
#include "config/PugiXMLUtils.h"
#include "config/UniqueFilePath.h"
#include "config/XMLParser.h"
#include "core/Logger.h"
#include "platform/xml/BuiltinQosProfiles.h"

namespace fs = std::filesystem;

namespace {

// Gives Init a valid document to load, so that a user store exists before the first file is read.
constexpr char EMPTY_TYPES_DOCUMENT[] = "<dds><types></types></dds>";

// Served from the internal store whatever the user's files define.
constexpr std::array<std::string_view, 5> kInternalTypeNames{
    "ParticipantDiscoveryType", "EndpointDiscoveryType", "SampleInfoStruct", "CommonMetadataStruct",
    "PassiveMetadataStruct"};

std::string Quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// Used both to record an accepted type file and to search for it, so the two texts agree only if
// the path is spelled the same way; callers pass the result of UniqueFilePath.
std::string IncludeLine(const fs::path& path) {
    return "<include file=" + Quoted(path) + "/>";
}

// A store that has loaded the parameters; the caller swaps it in only when that succeeded, so a failed load
// never leaves a half-replaced store behind.
std::shared_ptr<platform::QosProvider> LoadedProvider(const platform::ProviderParams& params) {
    auto provider = std::make_shared<platform::QosProvider>(
        [](const std::string& line) { ZLOG_DEBUG << line; });
    provider->SetProviderParams(params);
    return provider;
}

// Regular files (symbolic links by their target) below folder, in path order so that the result of a load does
// not depend on how the file system lists entries.
std::vector<fs::path> RegularFilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    // The iterator does not descend into directories reached through symbolic links, which is its
    // default, so a link back to a parent folder cannot make the walk endless.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Gathers all reported errors, one per line, into a single exception, so that the user sees them
// together.
void ThrowIfInvalid(const fs::path& filePath, XMLParser::DDSFileType fileType) {
    const auto [valid, errors] = XMLParser::ValidateDDSXml(filePath.string(), fileType);
    if (valid) {
        return;
    }
    std::string message = "Errors in xml file " + filePath.string() + " : ";
    for (const std::string& line : errors) {
        message += line + "\n";
    }
    throw std::runtime_error(message);
}

} // namespace

// Only stores the settings and seeds the known profile names with the built-in ones; no file is
// touched until Init.
EngineDDSConfig::EngineDDSConfig(Zendrix::EngineOperationMode operationMode,
                                 const std::vector<fs::path>& ddsConfigurationPaths, int32_t domainId,
                                 const std::string& participantName, bool parseROS2Constants)
    : m_operationMode(operationMode),
      m_parseROS2Constants(parseROS2Constants),
      m_qosProfileNames(platform::BuiltinQosProfileNames().begin(), platform::BuiltinQosProfileNames().end()),
      m_ddsConfigurationPaths(ddsConfigurationPaths),
      m_domainId(domainId),
      m_participantName(participantName) {}

EngineDDSConfig::~EngineDDSConfig() {
    if (m_userQosProvider) {
        m_userQosProvider->UnloadProfiles();
        m_userQosProvider.reset();
    }
}

// Starts from a store with an empty type library, then takes the configured paths in the given
// order. The first file that fails ends the whole load with an exception, so later paths are not
// looked at.
void EngineDDSConfig::Init() {
    try {
        platform::ProviderParams params;
        params.stringProfiles.emplace_back(EMPTY_TYPES_DOCUMENT);
        m_userQosProvider = LoadedProvider(params);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Cannot set DDS QOS provider basic params. Error = ") + e.what());
    }

    // The working directory belongs to the whole process, so the lock is held over the complete
    // loop; otherwise two engines initialising at once could change it under each other.
    const std::lock_guard<std::mutex> loading(CurrentDirectoryScope::LoadingMutex());
    for (const fs::path& configured : m_ddsConfigurationPaths) {
        // Made absolute before the working directory is switched for this path, so that a relative
        // setting does not depend on the folder being loaded.
        const fs::path path = fs::absolute(configured);
        if (!fs::exists(path)) {
            throw std::runtime_error("Path " + path.string() + " Doesn't exist.");
        }
        if (fs::is_directory(path)) {
            // AddTypesFile and AddDdsFile read the current directory as the base folder of a file,
            // so for a folder all files below it share that folder as base, even those in
            // subfolders. A file configured on its own gets its parent folder instead.
            const CurrentDirectoryScope inFolder(path);
            for (const fs::path& file : RegularFilesBelow(path)) {
                AddDDSConfigFile(file, true);
            }
            // The type files of this path enter the store here, in one reload after all of them
            // were collected.
            LoadDDSTypeFilesToQosProvider();
        } else if (fs::is_regular_file(path)) {
            const CurrentDirectoryScope inFolder(path.parent_path());
            AddDDSConfigFile(path);
            LoadDDSTypeFilesToQosProvider();
        } else {
            throw std::runtime_error("Path " + path.string() + " is not a file or directory");
        }
    }
}

// Being found in a folder excuses malformed XML and a foreign root element, but not a failed
// validation, which throws in either case. Includes come back through here, so a failure deep
// inside is wrapped once per level: the message names the outer file first, then the included one,
// then the reason.
void EngineDDSConfig::AddDDSConfigFile(fs::path filePath, bool foundInFolder) {
    try {
        // Brings the path to one spelling, on which the duplicate check and the include cycle
        // check both depend.
        filePath = UniqueFilePath(filePath);
        // Applies to files named on their own or included as well: another extension is skipped
        // with a warning and is not an error.
        if (filePath.extension() != ".xml") {
            ZLOG_WARNING << " File " << Quoted(filePath) << " is not an XML file. Skipping file loading.";
            return;
        }
        pugi::xml_document document;
        if (const pugi::xml_parse_result parsed = document.load_file(filePath.c_str()); !parsed) {
            // A folder may hold other files; a file named on its own must be what it claims to be.
            if (!foundInFolder) {
                throw std::runtime_error("the file is not well-formed XML: " +
                                         PugiXMLUtils::DescribeParseFailure(parsed));
            }
            ZLOG_ERROR << "File " << Quoted(filePath) << " is corrupted. Skipping file";
            return;
        }
        platform::ProviderParams params =
            m_userQosProvider ? m_userQosProvider->GetProviderParams() : platform::ProviderParams{};
        const pugi::xml_node root = document.document_element();
        const std::string rootName = root.name();
        if (rootName == "types") {
            AddTypesFile(filePath);
        } else if (rootName == "dds") {
            AddDdsFile(filePath, root, params);
        } else if (foundInFolder) {
            ZLOG_WARNING << " file " << Quoted(filePath)
                         << " is not a OMG-DDS compatible file (should be document of kind <types> or <dds>). "
                            "Skipping file";
        } else {
            throw std::runtime_error("the file is not a OMG-DDS compatible file (should be document of kind <types> "
                                     "or <dds>), its root element is <" + rootName + ">");
        }
    } catch (const std::exception& e) {
        ZLOG_ERROR << "Error processing " << Quoted(filePath)
                   << " (Might be due to files' load ordering/dependencies or non-DDS compliant XML. Skipping "
                      "file). error: "
                   << e.what();
        throw std::runtime_error("Error processing " + Quoted(filePath) + ". error: " + e.what());
    }
}

// A plain text search is enough because the include line carries the quotes around the path: an
// accepted /cfg/ab.xml does not match a query for /cfg/b.xml.
bool EngineDDSConfig::IsTypeFileAccepted(const fs::path& filePath) const {
    return m_typeFilesIncludes.find(IncludeLine(filePath)) != std::string::npos;
}

// The file is recorded only after validation and the metadata walk have succeeded, so a failed one
// is not taken for loaded. The store itself is left alone until LoadDDSTypeFilesToQosProvider
// runs.
void EngineDDSConfig::AddTypesFile(const fs::path& filePath) {
    ThrowIfInvalid(filePath, XMLParser::TYPES_DOCUMENT);
    if (IsTypeFileAccepted(filePath)) {
        ZLOG_DEBUG << "File " << Quoted(filePath) << " already loaded by engine . Skipping file";
        return;
    }
    const fs::path baseFolder = fs::current_path();
    XMLParser::ExtractTypeFilesInfo({filePath, baseFolder}, this);
    m_typeFilesIncludes += IncludeLine(filePath);
    m_typeFiles.emplace_back(filePath, baseFolder);
    ZLOG_INFO << "Successfully loaded DDS xml configuration file: " << Quoted(filePath);
}

// Works from the inside out: included files first, then the types, profiles and participant of
// this file, and the new store last. The parameters are a copy, so adding this file's path does
// not affect the current store before the swap.
void EngineDDSConfig::AddDdsFile(const fs::path& filePath, const pugi::xml_node& root,
                                 platform::ProviderParams params) {
    ThrowIfInvalid(filePath, XMLParser::DDS_DOCUMENT);
    // Holds just the files on the current include chain. If a.xml includes b.xml and b.xml
    // includes a.xml, the second insertion of a.xml fails and the chain is refused instead of
    // recursing without end.
    if (!m_ddsFilesBeingAdded.insert(filePath.string()).second) {
        throw std::runtime_error("File " + Quoted(filePath) + " includes itself through its <include> elements");
    }
    // Takes the file off the chain on every way out, exceptions included, so that two files may
    // include the same third one in turn without it looking like a cycle.
    struct Done {
        std::set<std::string>& files;
        const std::string file;
        ~Done() { files.erase(file); }
    } done{m_ddsFilesBeingAdded, filePath.string()};

    for (const pugi::xml_node& include : root.child("types").children("include")) {
        // A relative include is resolved against the folder of the including file, not the working
        // directory; an absolute one replaces that folder. Without a file attribute the target is
        // the folder itself, which the regular file check refuses.
        const fs::path target = filePath.parent_path() / include.attribute("file").value();
        std::error_code error;
        if (!fs::exists(target, error)) {
            throw std::runtime_error("DDS type file: " + target.string() + " from file " + filePath.string() +
                                     " doesn't exist");
        }
        // Only regular files (links by their target): a device or a pipe would block or never end.
        if (!fs::is_regular_file(target, error)) {
            throw std::runtime_error("DDS type file: " + target.string() + " from file " + filePath.string() +
                                     " is not a regular file");
        }
        if (IsTypeFileAccepted(UniqueFilePath(target))) {
            ZLOG_DEBUG << "File " << Quoted(target) << " already loaded by engine . Skipping file";
        } else {
            // Called without the folder flag, so a malformed included file fails even when the
            // including file was found in a folder walk.
            AddDDSConfigFile(target);
        }
    }
    XMLParser::ExtractTypeFilesInfo({filePath, fs::current_path()}, this);
    XMLParser::ValidateQoSDefinition(root, m_qosProfileNames);
    params.urlProfiles.push_back(filePath.string());

    // Only a file with a domain library defines the participant, and just one such file is
    // accepted per engine. The flag is set after the mapping succeeded.
    if (root.child("domain_library")) {
        if (m_participantConfigLoaded) {
            throw std::runtime_error("Cannot load more than two <dds> domain participant configuration files - " +
                                     filePath.string());
        }
        m_domainInfo = std::make_shared<DomainInfo>(
            XMLParser::MapDDSDomainParticipantConfiguration(filePath.string(), this, m_participantName));
        ZLOG_INFO << "Mapped DDS Domain Configuration" << Quoted(filePath);
        m_participantConfigLoaded = true;
    }
    m_userQosProvider = LoadedProvider(params);
}

// The string profiles are replaced, not extended, because the include text already lists all type
// files accepted so far; adding to them would load the earlier ones twice. The paths of the dds
// files in the parameters are kept.
void EngineDDSConfig::LoadDDSTypeFilesToQosProvider() {
    try {
        platform::ProviderParams params =
            m_userQosProvider ? m_userQosProvider->GetProviderParams() : platform::ProviderParams{};
        params.stringProfiles = {"<dds><types>" + m_typeFilesIncludes + "</types></dds>"};
        m_userQosProvider = LoadedProvider(params);
    } catch (const std::exception& e) {
        throw std::runtime_error("Error loading Type files : " + m_typeFilesIncludes + " to engine. Error: " +
                                 e.what());
    }
}

void EngineDDSConfig::InitInternalTypes() {
    try {
        platform::ProviderParams params;
        params.stringProfiles.emplace_back(InternalTypesXml());
        m_internalQosProvider = LoadedProvider(params);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Cannot load DDS inernal configuration files. Error =  ") + e.what());
    }
}

// An internal name is matched exactly and never falls back to the user store. IPHeaderStruct, for
// example, is not among the five names, so asking for it directly searches the user's types,
// although the internal PassiveMetadataStruct contains it. Problems such as an unfilled store
// leave with the same message prefix as an unknown name.
platform::TypePtr EngineDDSConfig::ExtractDynamicType(std::string typeName) const {
    const bool internal =
        std::find(kInternalTypeNames.begin(), kInternalTypeNames.end(), typeName) != kInternalTypeNames.end();
    const std::shared_ptr<platform::QosProvider>& provider = internal ? m_internalQosProvider : m_userQosProvider;
    try {
        if (!provider) {
            throw std::runtime_error(internal ? "the internal types are not loaded" : "no DDS-XML file is loaded");
        }
        const std::vector<std::string> libraries = provider->TypeLibraries();
        if (libraries.empty()) {
            // Only the first type library is searched, so a store without any is reported here,
            // before the front element is read.
            throw std::runtime_error("no type library is loaded");
        }
        // Types are immutable once loaded, so the caller's pointer shares the store's.
        return provider->Type(libraries.front(), typeName);
    } catch (const std::exception& e) {
        throw std::runtime_error("Cannot find a matching TypeDefintion in DDS Type for TypeName = " + typeName +
                                 ". Error = " + e.what());
    }
}
