#pragma once
// A named data reader of DynamicData samples.
//
// The Fast DDS reader belongs to the participant; this object keeps what Fast DDS 2.9 does not: the reader's entity
// name, its status condition (notified from Fast DDS's data-available callback, on Fast DDS's receive thread), the
// instance keys seen (InstanceKeyCache) and the count of taken samples (the reception sequence number). After the
// participant closes, every operation but the accessors throws.
//
// The data-available callback takes what arrived at once, as serialized payloads, into this reader's own bounded
// queue, and Take decodes them on the caller's thread. Fast DDS's history thus stays near empty while samples wait
// for a worker: the receive thread searches it per arriving sample, and a keep-last history would otherwise drop a
// burst. Each writer's samples keep their order: the queue is filled in Fast DDS's order, and Take hands out the
// queue and then what Fast DDS still holds. When the queue is full, samples wait in Fast DDS's history (whose
// resource limits hold back a reliable writer) until Take.
#include <fastdds/dds/subscriber/DataReaderListener.hpp>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/data/DynamicData.h"
#include "platform/domain/InstanceKeyCache.h"
#include "platform/domain/StatusCondition.h"
#include "platform/domain/Topic.h"
#include "platform/sample/SampleInfo.h"

namespace eprosima::fastdds::dds {
class DataReader;
}

namespace platform {

struct ReaderSample {
    DynamicData data; // the type's default value when info.validData is false
    SampleInfo info;
};

class DataReader {
public:
    DataReader(std::string name, std::shared_ptr<Topic> topic);
    ~DataReader();
    DataReader(const DataReader&) = delete;
    DataReader& operator=(const DataReader&) = delete;

    // The entity name; throws when the reader was created without one.
    const std::string& EntityName() const;
    bool HasEntityName() const { return !m_name.empty(); }
    const std::string& TopicName() const { return m_topic->Name(); }
    const std::string& RegisteredTypeName() const { return m_topic->RegisteredTypeName(); }
    const TypePtr& Type() const { return m_topic->Type(); }
    const std::shared_ptr<Topic>& GetTopic() const { return m_topic; }
    const StatusConditionPtr& GetStatusCondition() const { return m_condition; }

    // Every sample the reader holds, whatever its states, in the order Fast DDS delivers them. A sample whose payload
    // does not decode is left out (and logged).
    std::vector<ReaderSample> Take();
    // The key of an instance as a sample whose key members alone are set; none when the handle is unknown.
    std::optional<DynamicData> KeyValue(const InstanceHandle& handle) const;

    void Enable();
    bool IsEnabled() const;

    // Used by the subscriber that creates the reader.
    eprosima::fastdds::dds::DataReaderListener* FastDdsListener() { return &m_listener; }
    void Bind(eprosima::fastdds::dds::DataReader* reader);
    // Called when the participant deletes its entities.
    void Close();

    // The bounds of the queue of received samples.
    static constexpr size_t MAX_QUEUED_SAMPLES = 8192;
    static constexpr size_t MAX_QUEUED_BYTES = size_t{64} << 20;

private:
    class DataAvailableListener : public eprosima::fastdds::dds::DataReaderListener {
    public:
        explicit DataAvailableListener(DataReader& owner) : m_owner(owner) {}
        void on_data_available(eprosima::fastdds::dds::DataReader* reader) override;

    private:
        DataReader& m_owner;
    };

    // A sample as taken from Fast DDS: its serialized payload (empty without valid data) and its information.
    struct ReceivedSample {
        std::vector<std::byte> payload;
        SampleInfo info;
    };

    eprosima::fastdds::dds::DataReader& Live(const char* operation) const;
    // On Fast DDS's receive thread: queues what arrived, unless a Take is taking now (it then takes it itself).
    void Receive(eprosima::fastdds::dds::DataReader& reader);
    // Appends Fast DDS's samples to `into` while it has fewer than the given numbers; m_takeMutex held. Throws when
    // the first take fails and `throwFirstFailure`; later failures end the take with a log line.
    void TakeReceived(eprosima::fastdds::dds::DataReader& reader, std::deque<ReceivedSample>& into,
                      size_t& intoBytes, size_t maxSamples, size_t maxBytes, bool throwFirstFailure);

    std::string m_name;
    std::shared_ptr<Topic> m_topic;
    StatusConditionPtr m_condition;
    DataAvailableListener m_listener;
    InstanceKeyCache m_keys;
    bool m_keyed;
    std::atomic<int64_t> m_taken{0};
    // Serialises the takes from Fast DDS (the receive thread's and Take's) and guards the queue. The receive thread
    // holds Fast DDS's reader lock in its callback, so it only tries this one.
    std::mutex m_takeMutex;
    std::deque<ReceivedSample> m_received;
    size_t m_receivedBytes = 0;
    // Set when the receive thread left samples in Fast DDS (the queue was full, or a Take held the queue): the next
    // Take takes them itself. Otherwise Take only swaps the queue out, so the receive thread is rarely turned away.
    std::atomic<bool> m_leftInFastDds{true};
    // Take and KeyValue hold it shared, Close exclusively, so the Fast DDS reader is not deleted under a take.
    mutable std::shared_mutex m_mutex;
    eprosima::fastdds::dds::DataReader* m_reader = nullptr;
};

} // namespace platform
