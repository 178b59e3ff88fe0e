#pragma once
#include <map>
#include <string>

#include "ZendrixExport.h"

namespace Zendrix {

// Receives dissected samples on the engine's worker threads, one call at a time per engine, while the engine holds
// its listener lock: a handler must not bind, unbind, change the queued kinds of or shut down the same engine (such a
// call fails with an error); it may poll the engine with GetNextDissectedSample.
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
