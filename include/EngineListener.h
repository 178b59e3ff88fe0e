#pragma once
#include <map>
#include <string>

#include "ZendrixExport.h"

namespace Zendrix {

// Receives dissected samples on the engine's worker threads, one call at a time per engine, while the engine holds
// its listener lock.
//
// A handler may call the operations of any engine, its own included, that do not wait for an engine's handlers:
// GetNextDissectedSample, the information calls, AddWriterDiscoveryData, InjectMessage and a non-blocking
// DissectRecordingFile. The operations that wait for an engine's handlers to return are refused at once with a
// std::runtime_error when a handler calls them, on its own engine and on any other: BindListener,
// SetQueuedMessageKind, UnbindListener, a blocking DissectRecordingFile and Shutdown. So no handler holds its
// engine's listener lock while it waits for another engine, and two engines whose handlers call each other cannot
// wait for each other. Destroying an Orvanta object in a handler is allowed: it shuts down on another thread.
class ZENDRIX_API EngineListener {
public:
    virtual ~EngineListener() {}
    virtual void OnUserDataJson(const std::string& /*json*/) {}
    virtual void OnUserDataMap(const std::map<std::string, std::string>& /*values*/) {}
    virtual void OnUserDataAvailableNotification() {}
    virtual void OnDiscoveryDataJson(const std::string& /*json*/) {}
    virtual void OnDiscoveryDataMap(const std::map<std::string, std::string>& /*values*/) {}
    virtual void OnDiscoveryDataAvailableNotification() {}
};

} // namespace Zendrix
