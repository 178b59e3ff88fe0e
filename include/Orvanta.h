#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EndpointInfo.h"
#include "EngineConfiguration.h"
#include "EngineEnumerations.h"
#include "FactoryConfiguration.h"
#include "TypeInfo.h"
#include "ZendrixExport.h"

class OrvantaInternals;

namespace Zendrix {

class DissectedSampleInterface;
class EngineListener;

// The library's entry point: one object drives one engine through Init, Run and Shutdown.
//
// Every failure is a std::runtime_error with a complete message. After Shutdown, or once the object has been moved
// from, the object holds no engine: Shutdown does nothing and every other operation reports that the engine is not
// initialized.
//
// Threads: every operation may be called from any thread, also while other threads call the same object.
// - Init, Run, BindListener, SetQueuedMessageKind and UnbindListener take the object's lock one at a time; every
//   other operation takes no lock of the object and runs alongside any other, Shutdown included.
// - Shutdown may be called at any time (not from a listener handler, see EngineListener). A call already running
//   when it begins completes first: Shutdown waits for it (a blocking DissectRecordingFile until its file is done)
//   before it releases the engine. A call made once Shutdown has begun is refused as on an object that was never
//   initialised: it throws that operation's not-initialised error, GetReadersInfo and GetWritersInfo return empty
//   lists and OperationMode returns ACTIVE_DYNAMIC_MONITORING. Shutdown called again while one is running returns
//   once that one has finished, doing nothing itself.
// - Destroying the object while another thread still calls it remains the caller's fault, as for any C++ object.
class ZENDRIX_API Orvanta {
public:
    Orvanta();
    Orvanta(Orvanta&& other) noexcept;
    // Shuts the engine down if the host did not.
    ~Orvanta();
    Orvanta(const Orvanta&) = delete;
    Orvanta& operator=(const Orvanta&) = delete;
    Orvanta& operator=(Orvanta&&) = delete;

    // Checks the record and builds the engine of its operation mode; configures the process with the default
    // FactoryConfiguration first when SetFactoryConfiguration was not called. A failed Init can be retried.
    void Init(const EngineConfiguration& engineConfiguration);
    // The same from the <engine> section of an engine-configuration file.
    void Init(const std::string& configurationFilePath, const std::string& engineConfigurationName);
    // Starts the engine; a second call does nothing.
    void Run() const;
    // Stops and releases the engine, after the calls already running have completed; refused from a listener
    // handler.
    void Shutdown();
    // The mode of the configuration given to Init (ACTIVE_DYNAMIC_MONITORING before that).
    EngineOperationMode OperationMode() const;

    // Delivers samples to listener for the events of the mask (EngineListenerEventsOptions; the low 32 bits
    // count); replaces what was bound before. The listener must stay alive until it is unbound or the engine is
    // shut down. Bind, unbind and SetQueuedMessageKind are refused from a listener handler of any engine.
    void BindListener(EngineListener* listener, uint64_t events);
    // BindListener without a listener: only the queue events take effect.
    void SetQueuedMessageKind(uint64_t events);
    void UnbindListener();

    // Takes the oldest queued sample, never blocking: a handle whose IsNull is true when the queue is empty.
    std::shared_ptr<DissectedSampleInterface> GetNextDissectedSample();
    // The structures of the loaded type files, in the order in which the files were read.
    std::vector<TypeBasicInfo> GetTypesBasicInfo();
    // The data readers and writers of the participant definition, by name; empty before Init or without one.
    std::vector<ReaderInfo> GetReadersInfo() const;
    std::vector<WriterInfo> GetWritersInfo() const;
    // The data writers the passive engine learned from discovery or from AddWriterDiscoveryData.
    std::vector<WriterInfo> GetDiscoveredWritersInfo() const;
    // Declares a data writer whose discovery announcement was not captured; writerGuid is 32 hexadecimal digits.
    void AddWriterDiscoveryData(const std::string& writerGuid, const std::string& topicName,
                                const std::string& typeName);
    // Feeds a pcap capture file through the passive engine, after the files given before it (files are dissected
    // one at a time, in call order); with blocking, returns when it has been processed.
    void DissectRecordingFile(const std::string& recordFilePath, bool blocking);
    // Writes one sample through a data writer of the participant definition (MESSAGE_INJECTION).
    void InjectMessage(const std::string& dataWriterName, const std::map<std::string, std::string>& sampleMap,
                       bool blocking, bool validateUnusedFields);
    void InjectMessage(const std::string& dataWriterName, const std::string& jsonString, bool blocking,
                       bool validateUnusedFields);

    // The layout of a loaded type (TYPE_INTROSPECTION, after Run). The elements of the result belong to the
    // caller, who deletes each through a pointer to the Element kind that its typeKind selects.
    TypeInfo IntrospectType(const std::string& typeName);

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

    class OrvantaImpl;

private:
    // Reaches the implementation object from inside the library and its tests.
    friend class ::OrvantaInternals;

    std::unique_ptr<OrvantaImpl> m_impl;
};

} // namespace Zendrix
