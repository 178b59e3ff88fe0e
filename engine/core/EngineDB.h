#pragma once
#include <atomic>
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "EngineEnumerations.h"
#include "EngineListener.h"
#include "core/DissectedSampleSink.h"

class EngineConfig;

// What an engine shares between its sample sink and the host: the queue of samples waiting to be polled, and the
// bound listener with its registered events. The queue mutex and the listener lock are never held together, so a
// handler running under the listener lock may poll the queue.
class EngineDB {
public:
    EngineDB(std::shared_ptr<EngineConfig> engineConfig, DissectedSampleSink sampleSink);
    virtual ~EngineDB();
    EngineDB(const EngineDB&) = delete;
    EngineDB& operator=(const EngineDB&) = delete;

    // Whether the bit of that option (its highest set bit; NONE counts as bit 0) is registered. Takes no lock.
    bool CheckRegisteredEvent(Zendrix::EngineListenerEventsOptions option) const;

    // The registration as the sample sink tests it for every sample, without taking the listener lock: whoever
    // changes m_listener or m_registeredEvents publishes them before releasing the lock. A sample handled while the
    // registration changes may be tested against the one before, as it could be with the lock.
    void PublishRegistration();
    // Whether the option is registered, and when withListener also a listener bound, as last published.
    bool PublishedRegistration(Zendrix::EngineListenerEventsOptions option, bool withListener) const;

    // A handler of the bound listener failed on that sample. The passive engine counts it for its end-of-file
    // summary; the active engine keeps no summary.
    virtual void HandlerFailed(const DissectedSample& sample);

    // Appends a sample at the back of the queue, under the queue mutex.
    void QueueSample(std::shared_ptr<DissectedSample> sample);
    // Takes the front sample under the queue mutex; null when the queue is empty.
    std::shared_ptr<DissectedSample> TakeNextSample();

    std::deque<std::shared_ptr<DissectedSample>> m_sampleQueue;
    std::mutex m_queueMutex;
    Zendrix::EngineListener* m_listener = nullptr; // not owned
    std::bitset<32> m_registeredEvents;
    std::shared_mutex m_listenerLock;
    std::shared_ptr<EngineConfig> m_engineConfig;
    DissectedSampleSink m_sampleSink;

private:
    static int EventBit(Zendrix::EngineListenerEventsOptions option);
    static constexpr uint64_t LISTENER_BOUND = uint64_t{1} << 32;

    std::atomic<uint64_t> m_publishedRegistration{0};
};
