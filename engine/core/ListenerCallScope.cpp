#include "core/ListenerCallScope.h"

namespace {
// The engine whose samples this thread is delivering; scopes nest, each restoring the one around it.
thread_local const void* t_deliveringEngine = nullptr;
} // namespace

ListenerCallScope::ListenerCallScope(const void* engine) : m_previous(t_deliveringEngine) {
    t_deliveringEngine = engine;
}

ListenerCallScope::~ListenerCallScope() {
    t_deliveringEngine = m_previous;
}

bool ListenerCallScope::IsDelivering(const void* engine) {
    return engine != nullptr && t_deliveringEngine == engine;
}

bool ListenerCallScope::IsDeliveringAny() {
    return t_deliveringEngine != nullptr;
}
