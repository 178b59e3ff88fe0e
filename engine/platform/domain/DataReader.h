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
// queue and then what Fast DDS still holds, at most a queue's worth, so that a take under a stream ends and keeps
// Fast DDS's lock short. When the queue is full, a reliable keep-all reader leaves the samples in Fast DDS's
// history, whose resource limits (MAX_HISTORY_SAMPLES when the QoS sets none) then hold back the writer; any other
// reader drops what arrives, since its writer does not wait for it. The condition is notified when the queue stops
// being empty or samples stay in Fast DDS, not for every sample: a queued sample already has a take coming.
//
// What never reaches Take is counted in LostSamples: what is dropped for a full queue when it is dropped, and what
// was lost on the way or refused or replaced in Fast DDS's history from the gaps in each writer's sequence numbers
// (WriterSequenceGaps), once they can no longer be filled.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/DynamicData.h"
#include "platform/domain/InstanceKeyCache.h"
#include "platform/domain/StatusCondition.h"
#include "platform/domain/Topic.h"
#include "platform/sample/SampleInfo.h"

namespace eprosima::fastdds::dds {
class DataReader;
class DataReaderListener;
} // namespace eprosima::fastdds::dds

namespace platform {

struct ReaderSample {
    DynamicData data; // the type's default value when info.validData is false or the payload was refused
    SampleInfo info;
    std::string refusal; // why the payload does not decode as the reader's type; empty when it does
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
    // Whether the type has key members (its samples belong to instances).
    bool Keyed() const { return m_keyed; }

    // Every sample the reader holds, whatever its states, in the order Fast DDS delivers them. A sample whose payload
    // does not decode is handed out with its refusal, for the caller to report.
    std::vector<ReaderSample> Take();
    // The key of an instance as a sample whose key members alone are set; none when the handle is unknown.
    std::optional<DynamicData> KeyValue(const InstanceHandle& handle) const;
    // The samples its writers sent that the reader never took, so far.
    uint64_t LostSamples() const;
    // For a shutdown: empties the queue of received samples and Fast DDS's history, and counts what the samples
    // taken so far leave missing; returns how many samples it discarded.
    uint64_t DiscardHeld();

    void Enable();
    bool IsEnabled() const;

    // Used by the subscriber that creates the reader.
    eprosima::fastdds::dds::DataReaderListener* FastDdsListener();
    void Bind(eprosima::fastdds::dds::DataReader* reader);
    // Called when the participant deletes its entities.
    void Close();

    // The bounds of the queue of received samples.
    static constexpr size_t MAX_QUEUED_SAMPLES = 8192;
    static constexpr size_t MAX_QUEUED_BYTES = size_t{64} << 20;
    // The bound of Fast DDS's history of a reader whose QoS sets none (per instance for a keyed type; more for a
    // deeper keep-last).
    static constexpr int32_t MAX_HISTORY_SAMPLES = 1024;
    // The bound of DiscardHeld's rounds of MAX_HISTORY_SAMPLES each, against a writer that goes on meanwhile.
    static constexpr int MAX_DISCARD_ROUNDS = 1024;

private:
    // The Fast DDS listener and reader, and the queue of received samples.
    struct Impl;

    std::string m_name;
    std::shared_ptr<Topic> m_topic;
    StatusConditionPtr m_condition;
    InstanceKeyCache m_keys;
    bool m_keyed;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
