#pragma once
// Layer api (Orvanta*.cpp, OrvantaImpl and EngineFactory in engine/core; zendrix_api, the objects of
// libZendrix-Orvanta): the public class and the factory. The top layer: it may use every layer, and none uses it.
// Naming: class data members `m_x`.
//
// What a Zendrix::Orvanta object holds: its engine, the engine's configuration, the housekeeping thread, the lock
// that serialises Init, Run, BindListener and UnbindListener, and the initialised and running flags, which the
// work calls and the housekeeping thread read without the lock.
// Lock order: a listener handler runs under the engine's listener lock and may take this lock (Run, Init), so no
// thread waits for the listener lock while it holds this one; BindListener and UnbindListener hold it only to find
// the engine.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "Orvanta.h"
#include "config/EngineConfig.h"
#include "core/OrvantaCallGate.h"

class DDSEngine;

// Hidden by hand: a class nested in the exported public class would be exported with it.
class __attribute__((visibility("hidden"))) Zendrix::Orvanta::OrvantaImpl {
public:
    OrvantaImpl();
    // Stops and joins the housekeeping thread if it still runs.
    ~OrvantaImpl();
    OrvantaImpl(const OrvantaImpl&) = delete;
    OrvantaImpl& operator=(const OrvantaImpl&) = delete;

    // Starts the housekeeping thread; m_running must be set.
    void StartHouseKeeping();
    // Clears m_running and joins the housekeeping thread if one was started.
    void StopHouseKeeping();

    // Stores the engine of a new Init, releasing one left by an earlier failed Init.
    void SetEngine(std::shared_ptr<DDSEngine> engine);
    // The engine as the kind a mode-specific operation needs; wrongModeError when it is of another kind.
    template <class EngineKind>
    std::shared_ptr<EngineKind> EngineAs(const std::string& wrongModeError) const {
        std::shared_ptr<EngineKind> engine = std::dynamic_pointer_cast<EngineKind>(m_engine);
        if (!engine) {
            throw std::runtime_error(wrongModeError);
        }
        return engine;
    }
    // True on a thread that runs a listener handler of this object's engine.
    bool IsInsideOwnListenerHandler() const;
    // The mode of the configuration given to Init; ACTIVE_DYNAMIC_MONITORING before that and after Shutdown. For
    // calls already admitted by m_calls.
    Zendrix::EngineOperationMode Mode() const;

    // Lets a public call in, unless Shutdown has begun; refused for an object without implementation (moved from).
    static OrvantaCallGate::Admission Admit(OrvantaImpl* impl) {
        return OrvantaCallGate::Admission(impl != nullptr ? &impl->m_calls : nullptr);
    }

    std::shared_ptr<DDSEngine> m_engine;
    std::shared_ptr<EngineConfig> m_engineConfig;
    std::thread m_houseKeepingThread;
    std::shared_mutex m_mutex;
    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_running{false};
    // Every public call but Shutdown runs inside it, so that Shutdown releases the engine only once no call reads it.
    OrvantaCallGate m_calls;
    // Held by Shutdown throughout: a second Shutdown waits for the first, then finds nothing left to do.
    std::mutex m_shutdownMutex;

private:
    // The housekeeping thread's body: a tick a second, a trace record every ten seconds, until m_running clears.
    void HouseKeeping();

    // The engine's identity for the handler check, readable without m_mutex while Init replaces m_engine.
    std::atomic<const void*> m_engineIdentity{nullptr};
    // Wakes the housekeeping thread at once when it is to stop, instead of at its next tick.
    std::mutex m_houseKeepingMutex;
    std::condition_variable m_houseKeepingWake;
};
