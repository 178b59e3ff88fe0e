#pragma once
// The condition of an entity that wakes an AsyncWaitSet when one of its enabled statuses changes, and the handler
// the wait-set runs for it.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class AsyncWaitSet;

// Status bits as DDS numbers them.
inline constexpr uint32_t DATA_AVAILABLE_STATUS = 1u << 10;

class StatusCondition {
public:
    using Handler = std::function<void()>;

    StatusCondition() = default;
    StatusCondition(const StatusCondition&) = delete;
    StatusCondition& operator=(const StatusCondition&) = delete;

    void SetEnabledStatuses(uint32_t mask);
    uint32_t EnabledStatuses() const;
    void SetHandler(Handler handler);
    Handler GetHandler() const;

    // Called by the entity when a status changes; wakes the wait-set when the status is enabled. A change is
    // remembered until a handler run starts: one that arrives while the condition is detached, locked, or before
    // its status is enabled still wakes the wait-set later.
    void Notify(uint32_t status);

private:
    friend class AsyncWaitSet;

    // Called with the state mutex held.
    void Trigger();

    // Every field is guarded by one mutex shared by all conditions and wait-sets (AsyncWaitSet::StateMutex), held
    // only for short bookkeeping, never while a handler runs.
    uint32_t m_enabledStatuses = 0;
    uint32_t m_changedStatuses = 0; // since the last handler run started
    Handler m_handler;
    bool m_triggered = false;
    bool m_locked = false;
    bool m_queued = false;
    uint64_t m_lockOwner = 0;
    int m_running = 0;
    AsyncWaitSet* m_waitSet = nullptr;
};

using StatusConditionPtr = std::shared_ptr<StatusCondition>;

} // namespace platform
