#include "platform/domain/StatusCondition.h"

#include "platform/domain/AsyncWaitSet.h"

namespace platform {

void StatusCondition::SetEnabledStatuses(uint32_t mask) {
    std::lock_guard lock(AsyncWaitSet::StateMutex());
    m_enabledStatuses = mask;
    Trigger();
}

uint32_t StatusCondition::EnabledStatuses() const {
    std::lock_guard lock(AsyncWaitSet::StateMutex());
    return m_enabledStatuses;
}

void StatusCondition::SetHandler(Handler handler) {
    std::lock_guard lock(AsyncWaitSet::StateMutex());
    m_handler = std::move(handler);
}

StatusCondition::Handler StatusCondition::GetHandler() const {
    std::lock_guard lock(AsyncWaitSet::StateMutex());
    return m_handler;
}

void StatusCondition::Notify(uint32_t status) {
    std::lock_guard lock(AsyncWaitSet::StateMutex());
    m_changedStatuses |= status;
    Trigger();
}

void StatusCondition::Trigger() {
    if ((m_changedStatuses & m_enabledStatuses) == 0) {
        return;
    }
    m_triggered = true;
    if (m_waitSet != nullptr && !m_locked) {
        m_waitSet->Enqueue(*this);
    }
}

} // namespace platform
