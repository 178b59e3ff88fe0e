#pragma once
// Layer model (engine/core's engine, database, processor and sample bases with engine/dissection; zendrix_model):
// what both engines are made of: the sample sink, type processors, dissection into JSON and flat maps, injection
// and the sample metadata, which carries the captured records of the capture layer. Uses config, capture, the
// helpers, the log, the platform and the public headers; never an engine or the public class.
// Naming: class data members `m_x`; the fields of plain records (`Column`) bare lower camel case. A GUID is the
// platform's `Guid` in sample information, and in records and output the text "0x" + 32 lower-case hex digits.
#include <bitset>
#include <memory>

#include "EngineListener.h"
#include "core/DissectedSampleSink.h"

class EngineConfig;
class EngineDB;

// Base of the active and the passive engine: the validated configuration, the database and the one sample sink of
// the whole system. Every dissected sample, user or discovery data, ends in HandleDissectedSample, which delivers
// it to the bound listener's handlers and/or to the polling queue by the registered events.
class DDSEngine {
public:
    explicit DDSEngine(std::shared_ptr<EngineConfig> engineConfig);
    virtual ~DDSEngine();
    DDSEngine(const DDSEngine&) = delete;
    DDSEngine& operator=(const DDSEngine&) = delete;

    // The DDS set-up both engines share, run first by their Init: loads the configured DDS-XML files into the
    // configuration's EngineDDSConfig, then the internal types and the type processors of the metadata types. A
    // failure is logged at fatal and the exception rethrown unchanged.
    void Init();

    // Binds a listener (may be null, for polling only) with its events under the database's listener lock. Events
    // of an output the configuration does not enable are refused with std::runtime_error, and then nothing stays
    // bound. Requires the database.
    void BindListener(Zendrix::EngineListener* listener, std::bitset<32> events);
    void UnbindListener();

    // The sample sink. Runs on many worker threads at once; all handler calls of one sample happen within one
    // exclusive hold of the listener lock. Whatever a handler throws is caught, logged and reported to the database
    // (EngineDB::HandlerFailed); the sample's other handlers and its queueing go on.
    void HandleDissectedSample(std::shared_ptr<DissectedSample> sample, DataProcessor* processor);

    // The sink bound to this engine, for the concrete engine to hand to its database and processors. It marks the
    // calling thread as delivering samples of this engine (ListenerCallScope) for the duration of the call.
    DissectedSampleSink MakeSampleSink();

    std::shared_ptr<EngineConfig> m_engineConfig;
    std::shared_ptr<EngineDB> m_engineDB;
    DissectedSampleSink m_sampleSink;
};
