#include "core/EngineDB.h"

#include <bit>
#include <cstdint>

#include "core/DissectedSample.h"
#include "core/Logger.h"

EngineDB::EngineDB(std::shared_ptr<EngineConfig> engineConfig, DissectedSampleSink sampleSink)
    : m_engineConfig(std::move(engineConfig)), m_sampleSink(std::move(sampleSink)) {
    ZLOG_TRACE << "EngineDB";
}

EngineDB::~EngineDB() {
    ZLOG_TRACE << "~EngineDB";
    std::lock_guard lock(m_queueMutex);
    m_sampleQueue.clear();
}

int EngineDB::EventBit(Zendrix::EngineListenerEventsOptions option) {
    const auto value = static_cast<uint32_t>(option);
    return value == 0 ? 0 : std::bit_width(value) - 1;
}

bool EngineDB::CheckRegisteredEvent(Zendrix::EngineListenerEventsOptions option) const {
    return m_registeredEvents.test(static_cast<size_t>(EventBit(option)));
}

void EngineDB::PublishRegistration() {
    m_publishedRegistration.store(m_registeredEvents.to_ullong() | (m_listener != nullptr ? LISTENER_BOUND : 0),
                                  std::memory_order_release);
}

bool EngineDB::PublishedRegistration(Zendrix::EngineListenerEventsOptions option, bool withListener) const {
    const uint64_t published = m_publishedRegistration.load(std::memory_order_acquire);
    return (published >> EventBit(option) & 1) != 0 && (!withListener || (published & LISTENER_BOUND) != 0);
}

void EngineDB::HandlerFailed(const DissectedSample& /*sample*/) {}

void EngineDB::QueueSample(std::shared_ptr<DissectedSample> sample) {
    std::lock_guard lock(m_queueMutex);
    m_sampleQueue.push_back(std::move(sample));
}

std::shared_ptr<DissectedSample> EngineDB::TakeNextSample() {
    std::lock_guard lock(m_queueMutex);
    if (m_sampleQueue.empty()) {
        return nullptr;
    }
    std::shared_ptr<DissectedSample> sample = std::move(m_sampleQueue.front());
    m_sampleQueue.pop_front();
    return sample;
}
