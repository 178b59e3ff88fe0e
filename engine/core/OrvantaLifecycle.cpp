// The public engine class: construction, Init, Run, Shutdown and destruction.
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Orvanta.h"
#include "active/ActiveEngine.h"
#include "config/XMLParser.h"
#include "core/EngineFactory.h"
#include "core/ListenerCallScope.h"
#include "core/LogAndThrow.h"
#include "core/Logger.h"
#include "core/OrvantaImpl.h"
#include "passive/PassiveEngine.h"

namespace Zendrix {

namespace {

// A host that skipped SetFactoryConfiguration gets the default one. Checking and configuring are one step under the
// factory's lock, so two engines initialised at once never meet "EngineFactory is already configured".
void ConfigureDefaultFactory() {
    try {
        EngineFactory::Instance()->ConfigureIfUnconfigured(FactoryConfiguration());
    } catch (const std::exception& e) {
        ZLOG_ERROR << "error in SetFactoryConfiguration : " << e.what();
        throw;
    }
}

bool IsActiveMode(EngineOperationMode mode) {
    return mode == EngineOperationMode::ACTIVE_STATIC_MONITORING ||
           mode == EngineOperationMode::ACTIVE_DYNAMIC_MONITORING || mode == EngineOperationMode::MESSAGE_INJECTION;
}

} // namespace

Orvanta::Orvanta() : m_impl(std::make_unique<OrvantaImpl>()) {}

Orvanta::Orvanta(Orvanta&& other) noexcept : m_impl(std::move(other.m_impl)) {}

Orvanta::~Orvanta() {
    if (m_impl && m_impl->m_initialized.load() && ListenerCallScope::IsDeliveringAny()) {
        // Shutting down here would wait for the engine's handlers while this handler holds its own engine's
        // listener lock, and for its own engine would join the pool thread this handler runs on: another thread
        // does it once the handler has returned.
        ZLOG_WARNING << "Orvanta destroyed from a listener handler of "
                     << (m_impl->IsInsideOwnListenerHandler() ? "its own" : "another")
                     << " engine: it shuts down on another thread";
        std::thread([orphan = Orvanta(std::move(*this))]() mutable {
            try {
                orphan.Shutdown();
            } catch (const std::exception& e) {
                ZLOG_ERROR << "Orvanta shut down after its destruction in a listener handler: " << e.what();
            }
        }).detach();
        return;
    }
    try {
        Shutdown();
    } catch (const std::exception&) {
        ZLOG_DEBUG << ":~Orvanta Exception";
    }
}

void Orvanta::Init(const EngineConfiguration& engineConfiguration) {
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    if (!admitted) {
        LogAndThrow(error, "Engine is not initialized");
    }
    OrvantaImpl& impl = *m_impl;
    const std::unique_lock<std::shared_mutex> lock(impl.m_mutex);
    if (impl.m_initialized.load()) {
        LogAndThrow(error, "Orvanta Already Initialized");
    }
    ConfigureDefaultFactory();

    // Every attempt starts from a new configuration, so that a retry after a failure neither keeps the paths nor
    // the metadata block size of the failed attempt.
    impl.m_engineConfig = std::make_shared<EngineConfig>();
    try {
        impl.m_engineConfig->InitializeAndVerifyConfiguration(engineConfiguration);
    } catch (const std::exception& e) {
        LogAndThrow(error, std::string("Error initializing and verifing engine configuration. ") + e.what());
    }

    const EngineOperationMode mode = impl.m_engineConfig->m_engineOperationMode;
    if (IsActiveMode(mode)) {
        auto engine = std::make_shared<ActiveEngine>(impl.m_engineConfig);
        impl.SetEngine(engine);
        try {
            engine->Init();
        } catch (const std::exception& e) {
            LogAndThrow(fatal, std::string("ActiveEngine::Init Fatal Error: ") + e.what());
        }
    } else {
        auto engine = std::make_shared<PassiveEngine>(impl.m_engineConfig);
        impl.SetEngine(engine);
        try {
            engine->Init();
        } catch (const std::exception& e) {
            LogAndThrow(fatal, std::string("PassiveEngine::Init Fatal Error: ") + e.what());
        }
    }

    impl.m_initialized.store(true);
    ZLOG_INFO << "Successfully initialized Zendrix-Orvanta in " << impl.m_engineConfig->m_engineOperationModeName
              << " operation mode";
}

void Orvanta::Init(const std::string& configurationFilePath, const std::string& engineConfigurationName) {
    ConfigureDefaultFactory();
    try {
        EngineConfiguration engineConfiguration;
        XMLParser::InitEngineConfigurationFromXML(configurationFilePath, engineConfigurationName, engineConfiguration);
        Init(engineConfiguration);
    } catch (const std::exception& e) {
        LogAndThrow(fatal, "Error initializing Engine from XML configuration file " + configurationFilePath +
                               ". Error = " + e.what());
    }
}

void Orvanta::Run() const {
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    if (!admitted) {
        LogAndThrow(error, "Engine is not initialized");
    }
    OrvantaImpl& impl = *m_impl;
    const std::unique_lock<std::shared_mutex> lock(impl.m_mutex);
    if (!impl.m_initialized.load()) {
        LogAndThrow(error, "Engine is not initialized");
    }
    if (impl.m_running.load()) {
        ZLOG_DEBUG << "Engine is already running";
        return;
    }
    if (auto active = std::dynamic_pointer_cast<ActiveEngine>(impl.m_engine)) {
        try {
            active->Run();
        } catch (const std::exception& e) {
            LogAndThrow(fatal, std::string("ActiveEngine::Run Fatal Error: ") + e.what());
        }
    } else if (impl.m_engineConfig->m_engineOperationMode == EngineOperationMode::PASSIVE_DYNAMIC_MONITORING) {
        // RECORD_DISSECTION and TYPE_INTROSPECTION start nothing: the passive engine's threads run since Init.
        try {
            impl.EngineAs<PassiveEngine>("Orvanta::Run found no engine of its operation mode")->RunNICMonitoring();
        } catch (const std::exception& e) {
            LogAndThrow(fatal, std::string("PassiveEngine::Run Fatal Error: ") + e.what());
        }
    }
    impl.m_running.store(true);
    impl.StartHouseKeeping();
}

void Orvanta::Shutdown() {
    ZLOG_DEBUG << "Shutdown";
    if (!m_impl || !m_impl->m_initialized.load()) {
        return;
    }
    OrvantaImpl& impl = *m_impl;
    if (impl.IsInsideOwnListenerHandler()) {
        // Terminating would join the very thread this handler runs on.
        LogAndThrow(error,
                    "Orvanta::Shutdown Error: Shutdown cannot be called from a listener handler of the same engine");
    }
    if (ListenerCallScope::IsDeliveringAny()) {
        // Shutdown waits for the engine's handlers, which may be waiting for this handler's engine.
        LogAndThrow(error,
                    "Orvanta::Shutdown Error: Shutdown cannot be called from a listener handler of another engine");
    }
    const std::lock_guard<std::mutex> shuttingDown(impl.m_shutdownMutex);
    if (!impl.m_initialized.load()) {
        return; // another Shutdown completed while this one waited
    }
    // From here on every call is refused as on an uninitialised object; those already inside finish first, since
    // they read the engine and its configuration released below. The gate stays closed, also when terminating
    // fails: the engine is then half stopped, and only Shutdown again (the destructor's) may touch it.
    impl.m_calls.CloseAndWaitForCalls();
    try {
        impl.StopHouseKeeping();
        if (auto active = std::dynamic_pointer_cast<ActiveEngine>(impl.m_engine)) {
            active->Terminate();
        } else {
            impl.EngineAs<PassiveEngine>("Orvanta::Shutdown found no engine of its operation mode")->Terminate();
        }
        impl.SetEngine(nullptr);
        impl.m_engineConfig.reset();
        ZLOG_INFO << "Orvanta successfully shut down";
    } catch (const std::exception& e) {
        LogAndThrow(error, std::string("Orvanta::Shutdown Error: ") + e.what());
    }
    // The implementation object stays until destruction: a call racing this Shutdown may still be reading the
    // object's pointer to it, and finds the gate closed.
    impl.m_initialized.store(false);
}

EngineOperationMode Orvanta::OperationMode() const {
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    if (!admitted) {
        return EngineOperationMode::ACTIVE_DYNAMIC_MONITORING;
    }
    return m_impl->Mode();
}

} // namespace Zendrix
