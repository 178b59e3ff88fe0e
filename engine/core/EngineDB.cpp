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

bool EngineDB::CheckRegisteredEvent(Zendrix::EngineListenerEventsOptions option) const {
    const auto value = static_cast<uint32_t>(option);
    const int bit = value == 0 ? 0 : std::bit_width(value) - 1;
    return m_registeredEvents.test(static_cast<size_t>(bit));
}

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
