#include "core/OrvantaImpl.h"

#include <chrono>

#include "core/DDSEngine.h"
#include "core/ListenerCallScope.h"
#include "core/Logger.h"

namespace Zendrix {

Orvanta::OrvantaImpl::OrvantaImpl() : m_engineConfig(std::make_shared<EngineConfig>()) {}

Orvanta::OrvantaImpl::~OrvantaImpl() {
    StopHouseKeeping();
}

void Orvanta::OrvantaImpl::StartHouseKeeping() {
    m_houseKeepingThread = std::thread(&OrvantaImpl::HouseKeeping, this);
}

void Orvanta::OrvantaImpl::StopHouseKeeping() {
    {
        const std::lock_guard<std::mutex> lock(m_houseKeepingMutex);
        m_running.store(false);
    }
    m_houseKeepingWake.notify_all();
    if (m_houseKeepingThread.joinable()) {
        m_houseKeepingThread.join();
    }
}

void Orvanta::OrvantaImpl::SetEngine(std::shared_ptr<DDSEngine> engine) {
    m_engineIdentity.store(engine.get());
    m_engine = std::move(engine);
}

bool Orvanta::OrvantaImpl::IsInsideOwnListenerHandler() const {
    return ListenerCallScope::IsDelivering(m_engineIdentity.load());
}

EngineOperationMode Orvanta::OrvantaImpl::Mode() const {
    return m_engineConfig ? m_engineConfig->m_engineOperationMode : EngineOperationMode::ACTIVE_DYNAMIC_MONITORING;
}

void Orvanta::OrvantaImpl::HouseKeeping() {
    using Clock = std::chrono::system_clock;
    Clock::time_point lastTick = Clock::now();
    std::unique_lock<std::mutex> lock(m_houseKeepingMutex);
    while (m_running.load()) {
        m_houseKeepingWake.wait_for(lock, std::chrono::seconds(1), [this] { return !m_running.load(); });
        if (!m_running.load()) {
            break;
        }
        const Clock::time_point now = Clock::now();
        if (std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastTick) >= std::chrono::seconds(10)) {
            ZLOG_TRACE << "Performing housekeeping";
            lastTick = now;
        }
    }
    ZLOG_DEBUG << "Shutting down engine house keeping thread";
}

} // namespace Zendrix
