#pragma once

// Marks the current thread as delivering samples of one engine to its host's listener, for as long as the scope
// lives. Handlers run while the engine holds its listener lock, so a handler that binds, unbinds or shuts down the
// same engine would wait for itself; the public class asks IsDelivering first and refuses such a call instead.
class ListenerCallScope {
public:
    explicit ListenerCallScope(const void* engine);
    ~ListenerCallScope();
    ListenerCallScope(const ListenerCallScope&) = delete;
    ListenerCallScope& operator=(const ListenerCallScope&) = delete;

    // True on a thread that is inside a scope of this engine.
    static bool IsDelivering(const void* engine);
    // True on a thread that is inside a scope of any engine.
    static bool IsDeliveringAny();

private:
    const void* m_previous;
};
