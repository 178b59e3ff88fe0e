// A host that knows only the installed headers and library and drives one engine through its whole life in
// TYPE_INTROSPECTION: the state errors of every call before Init and after Shutdown, Init from a record and from an
// engine-configuration file, Run, the type and endpoint questions, type introspection of every member kind, and
// the release of the handed-over elements. argv[1] is the log directory, argv[2] the folder of the weather station's
// DDS-XML files and engine-configuration file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DissectedSampleInterface.h"
#include "EngineListener.h"
#include "Orvanta.h"
#include "TypeInfo.h"

namespace fs = std::filesystem;
using namespace Zendrix;

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        ++failures;
    }
}

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

void CheckError(const std::function<void()>& call, const std::string& expected) {
    const std::string text = ErrorOf(call);
    Check(text == expected, "expected \"" + expected + "\", got \"" + text + "\"");
}

// The elements of an introspected type belong to the host, which deletes each as the kind its typeKind names.
void DeleteElements(TypeInfo& info) {
    for (Element* element : info.structure) {
        switch (element->typeKind) {
        case ElementTypeKind::ENUMERATION:
            delete static_cast<EnumElement*>(element);
            break;
        case ElementTypeKind::UNION:
            delete static_cast<UnionElement*>(element);
            break;
        case ElementTypeKind::STRUCTURE:
            delete static_cast<StructureElement*>(element);
            break;
        case ElementTypeKind::STRING:
        case ElementTypeKind::WSTRING:
            delete static_cast<StringElement*>(element);
            break;
        case ElementTypeKind::ARRAY:
        case ElementTypeKind::SEQUENCE:
            delete static_cast<CollectionElement*>(element);
            break;
        default:
            delete element;
            break;
        }
    }
    info.structure.clear();
}

const Element* Find(const TypeInfo& info, const std::string& fullName) {
    for (const Element* element : info.structure) {
        if (element->fullName == fullName) {
            return element;
        }
    }
    Check(false, "element " + fullName + " of " + info.name);
    return nullptr;
}

// What every call reports on an object that holds no running engine: before Init, or after Shutdown (gone).
void CheckStateErrors(Orvanta& engine, bool gone) {
    const std::string notInitialized = "Engine is not initialized";
    Check(engine.OperationMode() == EngineOperationMode::ACTIVE_DYNAMIC_MONITORING, "default operation mode");
    Check(engine.GetReadersInfo().empty() && engine.GetWritersInfo().empty(), "no endpoints without an engine");
    CheckError([&] { engine.Run(); }, notInitialized);
    CheckError([&] { engine.BindListener(nullptr, ON_USER_DATA_AVAILABLE_NOTIFICATION); },
               "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized");
    CheckError([&] { engine.SetQueuedMessageKind(ON_USER_DATA_AVAILABLE_NOTIFICATION); },
               "Orvanta::BindListener Fatal Error: Cannot bind listener if Engine is not initialized");
    CheckError([&] { engine.UnbindListener(); },
               "Orvanta::UnbindListener Fatal Error: Cannot unbind listener if Engine is not initialized");
    CheckError([&] { engine.GetNextDissectedSample(); }, "Engine is not initialized / running");
    CheckError([&] { engine.GetTypesBasicInfo(); }, "Engine is not initialized / running");
    CheckError([&] { engine.GetDiscoveredWritersInfo(); }, "GetDiscoveredWritersInfo Engine is not initialized");
    CheckError([&] { engine.AddWriterDiscoveryData("0102", "Readings", "weather::Reading"); },
               "AddWriterDiscoveryData Engine is not initialized");
    CheckError([&] { engine.DissectRecordingFile("capture.pcap", true); },
               "PassiveEngine::DissectRecordingFile Error : Engine is not initialized");
    const std::string injection =
        gone ? notInitialized : "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. ";
    CheckError([&] { engine.InjectMessage("ReadingWriter", std::map<std::string, std::string>{}, true, true); },
               injection);
    CheckError([&] { engine.InjectMessage("ReadingWriter", "{}", true, true); }, injection);
    CheckError([&] { engine.IntrospectType("weather::Reading"); },
               gone ? "Cannot IntrospectType, Engine is not initialized"
                    : "Cannot IntrospectType in current operation mode. Change to TYPE_INTROSPECTION.");
}

void CheckReading(Orvanta& engine) {
    TypeInfo reading = engine.IntrospectType("weather::Reading");
    std::set<ElementTypeKind> kinds;
    for (const Element* element : reading.structure) {
        kinds.insert(element->typeKind);
    }
    // Every kind but NONE and ALIAS (aliases add no element of their own).
    Check(kinds.size() == 20, "every member kind: " + std::to_string(kinds.size()));
    Check(reading.elementsCount == 25 && reading.byteSize == 125, "totals of weather::Reading");
    Check(reading.structure.front()->name == "weather::Reading" && reading.structure.front()->isMetadata,
          "the type's own element first");
    if (const auto* sky = static_cast<const EnumElement*>(Find(reading, "sky"))) {
        Check(sky->enumMembers.size() == 3 && sky->enumMembers[0].value == 1 && sky->enumMembers[2].value == 5,
              "enumerators in value order");
    }
    if (const auto* sites = static_cast<const CollectionElement*>(Find(reading, "sites"))) {
        Check(sites->length == 2 && sites->contentTypeKind == ElementTypeKind::STRUCTURE,
              "sequence of an alias of a structure");
    }
    if (const Element* humidity = Find(reading, "humidity")) {
        Check(humidity->min == "0" && humidity->max == "100" && humidity->defaultValue == "50", "member attributes");
    }
    if (const Element* discriminator = Find(reading, "alert.discriminator")) {
        Check(discriminator->unionMembersInfo.size() == 3 && discriminator->unionMembersInfo[1].label == 2 &&
                  discriminator->unionMembersInfo[2].name == "b",
              "union cases on the discriminator");
    }
    DeleteElements(reading);

    TypeInfo alert = engine.IntrospectType("weather::Alert");
    Check(alert.structure.front()->typeKind == ElementTypeKind::UNION &&
              static_cast<const UnionElement*>(alert.structure.front())->length == 2,
          "union element");
    DeleteElements(alert);
    const std::string unknown = ErrorOf([&] { engine.IntrospectType("weather::Nope"); });
    Check(unknown.rfind(" Error dissecting dynamic type = weather::Nope. Error = ", 0) == 0,
          "unknown type: " + unknown);
}

void FromRecord(const fs::path& dataDir) {
    Orvanta engine;
    CheckStateErrors(engine, false);

    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::TYPE_INTROSPECTION;
    configuration.ddsConfigurationFilesPath = {(dataDir / "station.xml").string()};
    engine.Init(configuration);
    CheckError([&] { engine.Init(configuration); }, "Orvanta Already Initialized");
    CheckError([&] { engine.IntrospectType("weather::Reading"); },
               "Cannot IntrospectType Message if the engine in not running. Call Run() before calling this function");
    CheckError([&] { engine.GetNextDissectedSample(); }, "Engine is not initialized / running");

    const std::vector<TypeBasicInfo> types = engine.GetTypesBasicInfo();
    Check(types.size() == 4 && types[2].fullName == "weather::Reading", "types of the loaded files");
    const std::vector<WriterInfo> writers = engine.GetWritersInfo();
    Check(writers.size() == 2 && writers[0].entityFullName == "Outbox::AlertWriter" &&
              writers[1].topicName == "Readings" && writers[1].typeName == "weather::Reading",
          "writers of the participant definition");
    const std::vector<ReaderInfo> readers = engine.GetReadersInfo();
    Check(readers.size() == 1 && readers[0].entityFullName == "Inbox::PairReader", "readers");

    engine.SetQueuedMessageKind(ON_USER_DATA_AVAILABLE_NOTIFICATION);
    engine.Run();
    engine.Run();
    Check(engine.GetNextDissectedSample()->IsNull(), "nothing queued");
    CheckReading(engine);
    CheckError([&] { engine.GetDiscoveredWritersInfo(); },
               "Operation not supported in Active opertaion mode (only Passive/RecordDissection.");
    engine.UnbindListener();
    engine.Shutdown();
    engine.Shutdown();
    CheckStateErrors(engine, true);
}

void FromFile(const fs::path& dataDir) {
    Orvanta engine;
    engine.Init((dataDir / "Zendrix_Orvanta_Config.xml").string(), "station");
    engine.Run();
    TypeInfo pair = engine.IntrospectType("weather::Pair");
    Check(pair.elementsCount == 2 && pair.byteSize == 8, "weather::Pair from the file's engine");
    DeleteElements(pair);
    // Destroying the running object shuts it down.
}

bool LogHas(const fs::path& dir, const std::string& text) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zendrix_engine_host LOG_DIRECTORY DATA_DIRECTORY\n");
        return 2;
    }
    const fs::path logDir = fs::absolute(argv[1]);
    const fs::path dataDir = fs::absolute(argv[2]);
    fs::create_directories(logDir);
    try {
        FactoryConfiguration factory;
        factory.loggerConfiguration.verbosity = info;
        factory.loggerConfiguration.path = logDir.string();
        Orvanta::SetFactoryConfiguration(factory);

        const std::map<std::string, std::string> topics =
            Orvanta::GetTopicNameToTypeNameMap((dataDir / "station.xml").string());
        Check(topics == std::map<std::string, std::string>{{"Alerts", "weather::Alert"},
                                                           {"Pairs", "weather::Pair"},
                                                           {"Readings", "weather::Reading"}},
              "topic-to-type map");
        const std::string missing = ErrorOf([&] { Orvanta::GetTopicNameToTypeNameMap("no-such.xml"); });
        Check(missing.rfind("GetTopicNameToTypeNameMap dissection error with no-such.xml . Error: ", 0) == 0,
              "missing participant file: " + missing);

        FromRecord(dataDir);
        FromFile(dataDir);
        Orvanta::FinalizeFactory();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAILED: unexpected error: %s\n", e.what());
        return 1;
    }
    Check(LogHas(fs::current_path(), "Successfully initialized Zendrix-Orvanta in TYPE_INTROSPECTION operation mode"),
          "initialisation recorded");
    Check(LogHas(fs::current_path(), "Orvanta successfully shut down"), "shutdown recorded");
    if (failures == 0) {
        std::printf("engine host checks passed\n");
    }
    return failures == 0 ? 0 : 1;
}
