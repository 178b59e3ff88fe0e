#pragma once
// A named data reader of DynamicData samples.
//
// The Fast DDS reader belongs to the participant; this object keeps what Fast DDS 2.9 does not: the reader's entity
// name, its status condition (notified from Fast DDS's data-available callback, on Fast DDS's receive thread), the
// instance keys seen (InstanceKeyCache) and the count of taken samples (the reception sequence number). After the
// participant closes, every operation but the accessors throws.
#include <fastdds/dds/subscriber/DataReaderListener.hpp>

#include <atomic>
#include <memory>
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

    // Every sample the reader holds, whatever its states, in the order Fast DDS delivers them.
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

private:
    class DataAvailableListener : public eprosima::fastdds::dds::DataReaderListener {
    public:
        explicit DataAvailableListener(StatusCondition& condition) : m_condition(condition) {}
        void on_data_available(eprosima::fastdds::dds::DataReader* reader) override;

    private:
        StatusCondition& m_condition;
    };

    eprosima::fastdds::dds::DataReader& Live(const char* operation) const;

    std::string m_name;
    std::shared_ptr<Topic> m_topic;
    StatusConditionPtr m_condition;
    DataAvailableListener m_listener;
    InstanceKeyCache m_keys;
    bool m_keyed;
    std::atomic<int64_t> m_taken{0};
    // Take and KeyValue hold it shared, Close exclusively, so the Fast DDS reader is not deleted under a take.
    mutable std::shared_mutex m_mutex;
    eprosima::fastdds::dds::DataReader* m_reader = nullptr;
};

} // namespace platform
