// The main job on the shipped example: loads the DDS-XML type files of <examples>/dds in TYPE_INTROSPECTION and
// prints the layout of every structure they define, one line per element; then dissects the capture
// <examples>/captures/ddsperf_keyedseq.pcap (Cyclone DDS ddsperf traffic) in RECORD_DISSECTION with the types of
// <examples>/ddsperf and prints every sample it yields as JSON.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "EngineListener.h"
#include "Orvanta.h"
#include "TypeInfo.h"

namespace fs = std::filesystem;
using namespace Zendrix;

namespace {

void DeleteElements(TypeInfo& info) {
    // Elements are handed over to the caller, who deletes each as the kind that its typeKind names.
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

// What an element adds to its line beyond the common columns: bounds, enumerators, union cases, attributes.
std::string Details(const Element& element) {
    std::string text;
    switch (element.typeKind) {
    case ElementTypeKind::ENUMERATION:
        for (const Enumerator& enumerator : static_cast<const EnumElement&>(element).enumMembers) {
            text += " " + enumerator.name + "=" + std::to_string(enumerator.value) + (enumerator.isDefault ? "*" : "");
        }
        break;
    case ElementTypeKind::ARRAY:
    case ElementTypeKind::SEQUENCE: {
        const auto& collection = static_cast<const CollectionElement&>(element);
        text += " length=" + std::to_string(collection.length) + " of " + collection.contentTypeKindName;
        break;
    }
    case ElementTypeKind::STRING:
    case ElementTypeKind::WSTRING:
        text += " bound=" + std::to_string(static_cast<const StringElement&>(element).length);
        break;
    default:
        break;
    }
    for (const UnionMemberInfo& unionCase : element.unionMembersInfo) {
        text += " case " + std::to_string(unionCase.label) + "->" + unionCase.name;
    }
    if (element.isKey) {
        text += " key";
    }
    if (element.isOptional) {
        text += " optional";
    }
    if (!element.min.empty() || !element.max.empty()) {
        text += " range=[" + element.min + "," + element.max + "]";
    }
    if (!element.defaultValue.empty()) {
        text += " default=" + element.defaultValue;
    }
    return text;
}

void PrintLayout(TypeInfo& info) {
    std::printf("%s: %llu values, %llu bytes in memory\n", info.name.c_str(),
                static_cast<unsigned long long>(info.elementsCount), static_cast<unsigned long long>(info.byteSize));
    std::printf("  %-28s %-12s %5s %6s %7s\n", "element", "kind", "level", "memory", "network");
    for (const Element* element : info.structure) {
        const std::string name = element->fullName.empty() ? "(" + element->name + ")" : element->fullName;
        std::printf("  %-28s %-12s %5llu %6llu %7llu%s\n", name.c_str(), element->typeKindName.c_str(),
                    static_cast<unsigned long long>(element->level),
                    static_cast<unsigned long long>(element->memoryByteSize),
                    static_cast<unsigned long long>(element->networkByteSize), Details(*element).c_str());
    }
}

// Prints each sample as it is delivered; discovery samples are counted and only the first one is printed.
class PrintingListener : public EngineListener {
public:
    void OnUserDataJson(const std::string& json) override {
        ++userSamples;
        std::printf("user data: %s\n", json.c_str());
    }
    void OnDiscoveryDataJson(const std::string& json) override {
        if (discoverySamples++ == 0) std::printf("first discovery sample: %s\n", json.c_str());
    }
    int userSamples = 0;
    int discoverySamples = 0;
};

void DissectCapture(const fs::path& examples) {
    const fs::path capture = fs::absolute(examples / "captures" / "ddsperf_keyedseq.pcap");
    EngineConfiguration configuration;
    configuration.engineOperationMode = EngineOperationMode::RECORD_DISSECTION;
    configuration.ddsConfigurationFilesPath = {fs::absolute(examples / "ddsperf").string()};
    configuration.enableJsonOutput = true;
    configuration.enumOutputFormat = EnumFormat::VALUE_AND_NAME;
    Orvanta engine;
    engine.Init(configuration);
    PrintingListener listener;
    engine.BindListener(&listener, ON_USER_DATA_JSON | ON_DISCOVERY_DATA_JSON);
    engine.Run();
    std::printf("dissecting %s\n", capture.c_str());
    engine.DissectRecordingFile(capture.string(), true);
    engine.UnbindListener();
    engine.Shutdown();
    std::printf("%d user-data samples, %d discovery samples\n", listener.userSamples, listener.discoverySamples);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zendrix_example EXAMPLES_DIRECTORY\n");
        return 2;
    }
    const fs::path typesDir = fs::absolute(fs::path(argv[1]) / "dds");
    try {
        const fs::path logDir = fs::temp_directory_path() / "zendrix-example-logs";
        fs::create_directories(logDir);
        FactoryConfiguration factory;
        factory.loggerConfiguration.verbosity = warning;
        factory.loggerConfiguration.path = logDir.string();
        Orvanta::SetFactoryConfiguration(factory);
        std::printf("libZendrix-Orvanta %s, types of %s\n\n", Orvanta::Version().c_str(), typesDir.c_str());

        EngineConfiguration configuration;
        configuration.engineOperationMode = EngineOperationMode::TYPE_INTROSPECTION;
        configuration.ddsConfigurationFilesPath = {typesDir.string()};
        Orvanta engine;
        engine.Init(configuration);
        engine.Run();
        for (const TypeBasicInfo& type : engine.GetTypesBasicInfo()) {
            TypeInfo info = engine.IntrospectType(type.fullName);
            PrintLayout(info);
            DeleteElements(info);
            std::printf("\n");
        }
        engine.Shutdown();
        DissectCapture(fs::path(argv[1]));
        Orvanta::FinalizeFactory();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
