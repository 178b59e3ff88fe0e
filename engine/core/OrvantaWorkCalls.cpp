// The public engine class: listener binding and the work calls between Init and Shutdown.
#include <bitset>
#include <exception>
#include <stdexcept>

#include "Orvanta.h"
#include "active/ActiveEngine.h"
#include "dissection/CommonHelperFunctions.h"
#include "dissection/InjectionInput.h"
#include "config/EngineDDSConfig.h"
#include "core/DDSEngine.h"
#include "core/DissectedSampleHandles.h"
#include "core/EngineDB.h"
#include "core/ListenerCallScope.h"
#include "core/LogAndThrow.h"
#include "core/Logger.h"
#include "core/OrvantaImpl.h"
#include "dissection/OrderedJson.h"
#include "passive/PassiveEngine.h"

namespace Zendrix {

namespace {

// The engine's loaded DDS-XML world, once Init has completed; null before.
const EngineDDSConfig* LoadedDDSConfig(const Orvanta::OrvantaImpl* impl) {
    if (impl == nullptr || !impl->m_initialized.load() || !impl->m_engineConfig) {
        return nullptr;
    }
    return impl->m_engineConfig->m_engineDDSConfig.get();
}

// The state checks of InjectMessage, in their order, for an admitted call; the engine to inject with.
std::shared_ptr<ActiveEngine> InjectionEngine(const Orvanta::OrvantaImpl* impl) {
    if (impl->Mode() != EngineOperationMode::MESSAGE_INJECTION) {
        LogAndThrow(error, "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. ");
    }
    if (!impl->m_initialized.load()) {
        LogAndThrow(error, "Engine is not initialized");
    }
    if (!impl->m_running.load()) {
        LogAndThrow(error,
                    "Cannot Inject Message if the engine in not running. Call Run() before calling this function");
    }
    return impl->EngineAs<ActiveEngine>(
        "Cannot Inject Message in current operation mode. Change to MESSAGE_INJECTION. ");
}

void Inject(Orvanta::OrvantaImpl* impl, const std::string& dataWriterName, const OrderedJson& sample, bool blocking,
            bool validateUnusedFields) {
    const OrvantaCallGate::Admission admitted = Orvanta::OrvantaImpl::Admit(impl);
    if (!admitted) {
        LogAndThrow(error, "Engine is not initialized");
    }
    const std::shared_ptr<ActiveEngine> engine = InjectionEngine(impl);
    try {
        engine->InjectMessage(dataWriterName, sample, blocking, validateUnusedFields);
    } catch (const std::exception& e) {
        LogAndThrow(error, std::string("Orvanta::InjectMessage error : ") + e.what());
    }
}

// The engine whose listener is to change, taken under the engine lock. That lock is released before the caller
// waits for the engine's listener lock: a handler holds the listener lock and may call Run or Init, which take the
// engine lock, so holding both at once would let such a handler and the caller wait for each other. Null when the
// object is not initialised.
std::shared_ptr<DDSEngine> BoundEngine(Orvanta::OrvantaImpl& impl) {
    const std::unique_lock<std::shared_mutex> lock(impl.m_mutex);
    if (!impl.m_initialized.load()) {
        return nullptr;
    }
    return impl.m_engine;
}

// A handler runs under its engine's listener lock; binding another engine waits for that engine's listener lock,
// whose handler may in turn be binding this handler's engine. So a handler never waits for another engine's handlers.
void RefuseFromAnotherEnginesHandler(const std::string& operation) {
    if (ListenerCallScope::IsDeliveringAny()) {
        throw std::runtime_error(operation + " cannot be called from a listener handler of another engine");
    }
}

bool IsPassiveMonitoringMode(EngineOperationMode mode) {
    return mode == EngineOperationMode::PASSIVE_DYNAMIC_MONITORING || mode == EngineOperationMode::RECORD_DISSECTION;
}

} // namespace

void Orvanta::BindListener(EngineListener* listener, uint64_t events) {
    try {
        const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
        if (!admitted) {
            LogAndThrow(error, "Cannot bind listener if Engine is not initialized");
        }
        OrvantaImpl& impl = *m_impl;
        // Checked before the lock: a host thread holding it may be waiting for the handler that runs here.
        if (impl.IsInsideOwnListenerHandler()) {
            throw std::runtime_error("BindListener cannot be called from a listener handler of the same engine");
        }
        RefuseFromAnotherEnginesHandler("BindListener");
        const std::shared_ptr<DDSEngine> engine = BoundEngine(impl);
        if (!engine) {
            LogAndThrow(error, "Cannot bind listener if Engine is not initialized");
        }
        engine->BindListener(listener, std::bitset<32>(events & 0xFFFFFFFFu));
    } catch (const std::exception& e) {
        LogAndThrow(fatal, std::string("Orvanta::BindListener Fatal Error: ") + e.what());
    }
}

void Orvanta::SetQueuedMessageKind(uint64_t events) {
    BindListener(nullptr, events);
}

void Orvanta::UnbindListener() {
    ZLOG_DEBUG << "UnbindListener";
    try {
        const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
        if (!admitted) {
            throw std::runtime_error("Cannot unbind listener if Engine is not initialized");
        }
        OrvantaImpl& impl = *m_impl;
        if (impl.IsInsideOwnListenerHandler()) {
            throw std::runtime_error("UnbindListener cannot be called from a listener handler of the same engine");
        }
        RefuseFromAnotherEnginesHandler("UnbindListener");
        const std::shared_ptr<DDSEngine> engine = BoundEngine(impl);
        if (!engine) {
            throw std::runtime_error("Cannot unbind listener if Engine is not initialized");
        }
        engine->UnbindListener();
    } catch (const std::exception& e) {
        LogAndThrow(fatal, std::string("Orvanta::UnbindListener Fatal Error: ") + e.what());
    }
}

std::shared_ptr<DissectedSampleInterface> Orvanta::GetNextDissectedSample() {
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    if (!admitted || !m_impl->m_initialized.load() || !m_impl->m_running.load()) {
        LogAndThrow(error, "Engine is not initialized / running");
    }
    return DissectedSampleHandles::Make(m_impl->m_engine->m_engineDB->TakeNextSample());
}

std::vector<TypeBasicInfo> Orvanta::GetTypesBasicInfo() {
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    const EngineDDSConfig* dds = admitted ? LoadedDDSConfig(m_impl.get()) : nullptr;
    if (dds == nullptr) {
        LogAndThrow(error, "Engine is not initialized / running");
    }
    return dds->m_typesBasicInfo;
}

std::vector<ReaderInfo> Orvanta::GetReadersInfo() const {
    ZLOG_DEBUG << "GetReadersInfo";
    std::vector<ReaderInfo> readers;
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    const EngineDDSConfig* dds = admitted ? LoadedDDSConfig(m_impl.get()) : nullptr;
    if (dds != nullptr && dds->m_domainInfo) {
        for (const auto& [name, reader] : dds->m_domainInfo->dataReaders) {
            readers.push_back(reader);
        }
    }
    return readers;
}

std::vector<WriterInfo> Orvanta::GetWritersInfo() const {
    ZLOG_DEBUG << "GetWritersInfo";
    std::vector<WriterInfo> writers;
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    const EngineDDSConfig* dds = admitted ? LoadedDDSConfig(m_impl.get()) : nullptr;
    if (dds != nullptr && dds->m_domainInfo) {
        for (const auto& [name, writer] : dds->m_domainInfo->dataWriters) {
            writers.push_back(writer);
        }
    }
    return writers;
}

std::vector<WriterInfo> Orvanta::GetDiscoveredWritersInfo() const {
    ZLOG_DEBUG << "GetDiscoveredWritersInfo";
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    if (!admitted || !m_impl->m_initialized.load()) {
        LogAndThrow(error, "GetDiscoveredWritersInfo Engine is not initialized");
    }
    if (!IsPassiveMonitoringMode(m_impl->Mode())) {
        LogAndThrow(error, "Operation not supported in Active opertaion mode (only Passive/RecordDissection.");
    }
    std::vector<WriterInfo> writers;
    try {
        writers = m_impl->EngineAs<PassiveEngine>("the engine is not a passive engine")->DiscoveredWriters();
    } catch (const std::exception& e) {
        LogAndThrow(error, std::string("Error extracting Discovered Writers Info. Error = ") + e.what());
    }
    return writers;
}

void Orvanta::AddWriterDiscoveryData(const std::string& writerGuid, const std::string& topicName,
                                     const std::string& typeName) {
    ZLOG_DEBUG << "AddWriterDiscoveryData";
    const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
    if (!admitted || !m_impl->m_initialized.load()) {
        LogAndThrow(error, "AddWriterDiscoveryData Engine is not initialized");
    }
    if (!IsPassiveMonitoringMode(m_impl->Mode())) {
        LogAndThrow(error, "AddWriterDiscoveryData not support in ACTIVE operation modes ");
    }
    try {
        m_impl->EngineAs<PassiveEngine>("the engine is not a passive engine")
            ->AddWriterDiscoveryDataInternal(writerGuid, topicName, typeName);
    } catch (const std::exception& e) {
        LogAndThrow(error, std::string("Error adding Writer discovery data. Error = ") + e.what());
    }
}

void Orvanta::DissectRecordingFile(const std::string& recordFilePath, bool blocking) {
    try {
        const OrvantaCallGate::Admission admitted = OrvantaImpl::Admit(m_impl.get());
        if (!admitted || !m_impl->m_initialized.load()) {
            LogAndThrow(error, "Engine is not initialized");
        }
        if (!m_impl->m_running.load()) {
            LogAndThrow(error,
                        "Cannot DissectRecordingFile if the engine in not running. Call Run() before calling this "
                        "function");
        }
        // Only the passive engine reads capture files; it does so in any of its modes.
        auto engine = m_impl->EngineAs<PassiveEngine>("DissectRecordingFile not supported in ACTIVE operation modes");
        if (blocking && m_impl->IsInsideOwnListenerHandler()) {
            // The pipeline cannot become idle while this handler holds the sample sink.
            throw std::runtime_error("a blocking DissectRecordingFile cannot be called from a listener handler of "
                                     "the same engine");
        }
        if (blocking) {
            RefuseFromAnotherEnginesHandler("a blocking DissectRecordingFile");
        }
        engine->DissectRecordingFile(recordFilePath, blocking);
    } catch (const std::exception& e) {
        LogAndThrow(fatal, std::string("PassiveEngine::DissectRecordingFile Error : ") + e.what());
    }
}

void Orvanta::InjectMessage(const std::string& dataWriterName, const std::map<std::string, std::string>& sampleMap,
                            bool blocking, bool validateUnusedFields) {
    OrderedJson sample;
    try {
        sample = CommonHelperFunctions::MapToJson(sampleMap);
    } catch (const std::exception& e) {
        LogAndThrow(error, std::string("Orvanta::InjectMessage error converting map format: ") + e.what());
    }
    Inject(m_impl.get(), dataWriterName, sample, blocking, validateUnusedFields);
}

void Orvanta::InjectMessage(const std::string& dataWriterName, const std::string& jsonString, bool blocking,
                            bool validateUnusedFields) {
    OrderedJson sample;
    try {
        sample = InjectionInput::Parse(jsonString);
    } catch (const std::exception& e) {
        const std::string message = std::string("Erroneous JSON string provided. Error:") + e.what();
        ZLOG_ERROR << message;
        ZLOG_TRACE << jsonString;
        throw std::runtime_error(message);
    }
    Inject(m_impl.get(), dataWriterName, sample, blocking, validateUnusedFields);
}

} // namespace Zendrix
