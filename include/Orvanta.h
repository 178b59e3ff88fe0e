#pragma once
#include <map>
#include <string>
#include <vector>

#include "FactoryConfiguration.h"

namespace Zendrix {

// The library's entry point.
class Orvanta {
public:
    // The library's version text, "major.minor.patch.build".
    static std::string Version();

    // Configures the process (its log) once; throws std::runtime_error "EngineFactory is already configured" on a
    // second call before FinalizeFactory, and the log set-up's error when the log directory does not exist.
    static void SetFactoryConfiguration(const FactoryConfiguration& configuration);

    // The same from the <factory> section of an engine-configuration file, or of the file
    // "Zendrix_Orvanta_Config.xml" in the directory given; the file's errors are thrown before anything changes.
    static void SetFactoryConfiguration(const std::string& configurationFilePath);

    // Flushes the log and allows a new SetFactoryConfiguration; does nothing on an unconfigured process.
    static void FinalizeFactory();

    // Names of the host's network adapters that can be captured, sorted, each once; empty (with a warning in the
    // log) when there is none.
    static std::vector<std::string> GetAvailableNetworkAdaptersList();

    // The topic-to-type map of a DDS-XML participant definition file (of its first participant, or of its first
    // domain when it defines none), keys in byte-wise order. Referenced types and QoS profiles need not be loaded.
    // Throws std::runtime_error "GetTopicNameToTypeNameMap dissection error with <path> . Error: <reason>".
    static std::map<std::string, std::string> GetTopicNameToTypeNameMap(const std::string& ddsConfigurationFilePath);
};

} // namespace Zendrix
