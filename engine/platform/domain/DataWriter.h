#pragma once
// A named data writer of DynamicData samples. The Fast DDS writer belongs to the participant; after the participant
// closes, writing throws.
#include <memory>
#include <shared_mutex>
#include <string>

#include "platform/data/DynamicData.h"
#include "platform/domain/Topic.h"

namespace eprosima::fastdds::dds {
class DataWriter;
}

namespace platform {

class DataWriter {
public:
    DataWriter(std::string name, std::shared_ptr<Topic> topic);

    const std::string& EntityName() const { return m_name; }
    const std::string& TopicName() const { return m_topic->Name(); }
    const std::string& RegisteredTypeName() const { return m_topic->RegisteredTypeName(); }
    const TypePtr& Type() const { return m_topic->Type(); }
    const std::shared_ptr<Topic>& GetTopic() const { return m_topic; }

    // Publishes a sample of the topic's type; throws with Fast DDS's return code when it is refused (for example
    // RETCODE_TIMEOUT when a reliable writer's history stays full beyond its blocking time).
    void Write(const DynamicData& sample);
    // Disposes the instance whose key members `keyHolder` carries.
    void Dispose(const DynamicData& keyHolder);

    void Enable();
    bool IsEnabled() const;

    void Bind(eprosima::fastdds::dds::DataWriter* writer);
    void Close();

private:
    eprosima::fastdds::dds::DataWriter& Live(const char* operation) const;
    void CheckType(const DynamicData& sample, const char* operation) const;

    std::string m_name;
    std::shared_ptr<Topic> m_topic;
    mutable std::shared_mutex m_mutex;
    eprosima::fastdds::dds::DataWriter* m_writer = nullptr;
};

} // namespace platform
