#include "core/DDSEngine.h"

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>

#include "config/EngineConfig.h"
#include "config/EngineDDSConfig.h"
#include "core/DDSSample.h"
#include "core/DissectedSample.h"
#include "core/EngineDB.h"
#include "core/ListenerCallScope.h"
#include "core/Logger.h"
#include "core/PolledSample.h"
#include "dissection/MetadataTypeProcessors.h"

using Zendrix::EngineListenerEventsOptions;

namespace {

// The same document with every object's members in ascending byte-wise key order, as the JSON library's default
// object keeps them.
nlohmann::json SortedCopy(const OrderedJson& value) {
    switch (value.type()) {
    case OrderedJson::value_t::object: {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, member] : value.items()) {
            object.emplace(key, SortedCopy(member));
        }
        return object;
    }
    case OrderedJson::value_t::array: {
        nlohmann::json array = nlohmann::json::array();
        array.get_ref<nlohmann::json::array_t&>().reserve(value.size());
        for (const OrderedJson& element : value) {
            array.push_back(SortedCopy(element));
        }
        return array;
    }
    case OrderedJson::value_t::string:
        return value.get_ref<const std::string&>();
    case OrderedJson::value_t::boolean:
        return value.get<bool>();
    case OrderedJson::value_t::number_integer:
        return value.get<int64_t>();
    case OrderedJson::value_t::number_unsigned:
        return value.get<uint64_t>();
    case OrderedJson::value_t::number_float:
        return value.get<double>();
    case OrderedJson::value_t::binary:
        return nlohmann::json::binary(value.get_binary());
    default:
        return nullptr;
    }
}

// The listener's JSON text: compact, non-ASCII as it is, invalid UTF-8 replaced by U+FFFD.
std::string ListenerJsonText(const DDSSample& sample, const EngineConfig& config) {
    const SampleDocument& document = sample.m_outputter.m_sampleJson;
    if (config.m_jsonFieldsOrderingFormat != Zendrix::JsonFieldsOrderingFormat::TYPE_BASED_ORDERING) {
        return SortedCopy(document.Tree()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return document.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

} // namespace

DDSEngine::DDSEngine(std::shared_ptr<EngineConfig> engineConfig) : m_engineConfig(std::move(engineConfig)) {
    ZLOG_DEBUG << "DDSEngine";
}

DDSEngine::~DDSEngine() = default;

void DDSEngine::Init() {
    try {
        EngineConfig& config = *m_engineConfig;
        config.m_engineDDSConfig = std::make_shared<EngineDDSConfig>(
            config.m_engineOperationMode, config.m_ddsConfigurationFilesPath, config.m_domainId,
            config.m_domainParticipantName, config.m_parseROS2Constants);
        config.m_engineDDSConfig->Init();
        // A retried Init starts the metadata block afresh: its processors are laid out while it is still empty.
        config.m_metadataBlockSize = 0;
        MetadataTypeProcessors::InitConstantTypeProcessors(m_engineConfig);
    } catch (const std::exception& error) {
        ZLOG_FATAL << "Init error loading dds xml files. err : " << error.what();
        throw;
    }
}

DissectedSampleSink DDSEngine::MakeSampleSink() {
    return [this](std::shared_ptr<DissectedSample> sample, DataProcessor* processor) {
        // Marks the worker thread while the host's handlers may run on it, so that the public class refuses a
        // handler's bind, unbind or shutdown of this engine instead of waiting for this very delivery.
        const ListenerCallScope delivering(this);
        HandleDissectedSample(std::move(sample), processor);
    };
}

void DDSEngine::BindListener(Zendrix::EngineListener* listener, std::bitset<32> events) {
    EngineDB& db = *m_engineDB;
    std::unique_lock lock(db.m_listenerLock);
    db.m_listener = listener;
    db.m_registeredEvents = events;
    const auto refuse = [&db](const char* message) {
        db.m_listener = nullptr;
        db.m_registeredEvents.reset();
        db.PublishRegistration();
        throw std::runtime_error(message);
    };
    if (!m_engineConfig->m_enableJsonOutput &&
        (db.CheckRegisteredEvent(Zendrix::ON_DISCOVERY_DATA_JSON) ||
         db.CheckRegisteredEvent(Zendrix::ON_USER_DATA_JSON))) {
        refuse("Cannot register to JSON based events without enabling the engine JSON output");
    }
    if (!m_engineConfig->m_enableMapOutput &&
        (db.CheckRegisteredEvent(Zendrix::ON_DISCOVERY_DATA_MAP) ||
         db.CheckRegisteredEvent(Zendrix::ON_USER_DATA_MAP))) {
        refuse("Cannot register to MAP based events without enabling the engine MAP output");
    }
    db.PublishRegistration();
}

void DDSEngine::UnbindListener() {
    EngineDB& db = *m_engineDB;
    std::unique_lock lock(db.m_listenerLock);
    db.m_listener = nullptr;
    db.m_registeredEvents.reset();
    db.PublishRegistration();
}

void DDSEngine::HandleDissectedSample(std::shared_ptr<DissectedSample> sample, DataProcessor* /*processor*/) {
    ZLOG_DEBUG << "HandleDissectedSample";
    EngineDB& db = *m_engineDB;
    const bool userData = sample->DataType() == USER_DATA;
    const bool discoveryData = sample->DataType() == DISCOVERY_DATA;
    const DDSSample& data = *sample->m_sample;

    // The JSON text is written before the listener lock is taken, so that workers do not wait for each other's
    // rendering; it is written under the lock only if the events changed in between.
    const Zendrix::EngineListenerEventsOptions jsonEvent =
        userData ? Zendrix::ON_USER_DATA_JSON : Zendrix::ON_DISCOVERY_DATA_JSON;
    std::optional<std::string> json;
    if ((userData || discoveryData) && db.PublishedRegistration(jsonEvent, true)) {
        json = ListenerJsonText(data, *m_engineConfig);
    }
    const auto jsonText = [&]() -> const std::string& {
        if (!json) {
            json = ListenerJsonText(data, *m_engineConfig);
        }
        return *json;
    };
    // Whatever a handler throws costs that one call: the sample's other handlers and its queueing go on.
    const auto call = [&db, &sample](const char* handler, const auto& invoke) {
        try {
            invoke();
        } catch (const std::exception& error) {
            ZLOG_ERROR << "The listener's " << handler << " failed: " << error.what();
            db.HandlerFailed(*sample);
        } catch (...) {
            ZLOG_ERROR << "The listener's " << handler << " failed with an exception that is not a std::exception";
            db.HandlerFailed(*sample);
        }
    };
    {
        std::unique_lock lock(db.m_listenerLock);
        if (Zendrix::EngineListener* listener = db.m_listener) {
            if (userData && db.CheckRegisteredEvent(Zendrix::ON_USER_DATA_JSON)) {
                call("OnUserDataJson", [&] { listener->OnUserDataJson(jsonText()); });
            }
            if (discoveryData && db.CheckRegisteredEvent(Zendrix::ON_DISCOVERY_DATA_JSON)) {
                call("OnDiscoveryDataJson", [&] { listener->OnDiscoveryDataJson(jsonText()); });
            }
            if (userData && db.CheckRegisteredEvent(Zendrix::ON_USER_DATA_MAP)) {
                call("OnUserDataMap", [&] { listener->OnUserDataMap(data.m_outputter.m_outputMap); });
            }
            if (discoveryData && db.CheckRegisteredEvent(Zendrix::ON_DISCOVERY_DATA_MAP)) {
                call("OnDiscoveryDataMap", [&] { listener->OnDiscoveryDataMap(data.m_outputter.m_outputMap); });
            }
        }
    }

    const auto poll = [&](EngineListenerEventsOptions event, const char* handler,
                          void (Zendrix::EngineListener::*notify)()) {
        if (!db.PublishedRegistration(event, false)) {
            return;
        }
        // The queue keeps what the host's handle will answer with, not the sample as it was dissected.
        db.QueueSample(std::make_shared<PolledSample>(*sample));
        std::unique_lock lock(db.m_listenerLock);
        if (Zendrix::EngineListener* listener = db.m_listener) {
            call(handler, [&] { (listener->*notify)(); });
        }
    };
    if (userData) {
        poll(Zendrix::ON_USER_DATA_AVAILABLE_NOTIFICATION, "OnUserDataAvailableNotification",
             &Zendrix::EngineListener::OnUserDataAvailableNotification);
    }
    if (discoveryData) {
        poll(Zendrix::ON_DISCOVERY_DATA_AVAILABLE_NOTIFICATION, "OnDiscoveryDataAvailableNotification",
             &Zendrix::EngineListener::OnDiscoveryDataAvailableNotification);
    }
}
