#pragma once
#include <atomic>

// Keeps the public calls of one engine object apart from its Shutdown: a call enters before it reads the engine and
// leaves when it is done; Shutdown closes the gate, so that later calls are refused, and waits until every call
// inside has left before it releases what they read. Entering and leaving cost two atomic operations and never wait.
class OrvantaCallGate {
public:
    // One call's stay inside the gate; false when the gate was closed and the call is refused.
    class Admission {
    public:
        explicit Admission(OrvantaCallGate* gate);
        ~Admission();
        Admission(const Admission&) = delete;
        Admission& operator=(const Admission&) = delete;
        explicit operator bool() const { return m_gate != nullptr; }

    private:
        OrvantaCallGate* m_gate;
    };

    // Refuses every later call and returns once the calls inside have left. Closing again only waits again.
    void CloseAndWaitForCalls();

private:
    bool Enter();
    void Leave();

    std::atomic<int> m_inside{0};
    std::atomic<bool> m_closed{false};
};
