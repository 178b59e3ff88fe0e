#include "core/OrvantaCallGate.h"

// Entering counts the call before it looks at the closed flag, and closing sets the flag before it looks at the
// count (all sequentially consistent): a call either sees the gate closed or is seen by the closer.

OrvantaCallGate::Admission::Admission(OrvantaCallGate* gate) : m_gate(gate != nullptr && gate->Enter() ? gate : nullptr) {}

OrvantaCallGate::Admission::~Admission() {
    if (m_gate != nullptr) {
        m_gate->Leave();
    }
}

bool OrvantaCallGate::Enter() {
    m_inside.fetch_add(1);
    if (m_closed.load()) {
        Leave();
        return false;
    }
    return true;
}

void OrvantaCallGate::Leave() {
    if (m_inside.fetch_sub(1) == 1 && m_closed.load()) {
        m_inside.notify_all();
    }
}

void OrvantaCallGate::CloseAndWaitForCalls() {
    m_closed.store(true);
    for (int inside = m_inside.load(); inside != 0; inside = m_inside.load()) {
        m_inside.wait(inside);
    }
}
