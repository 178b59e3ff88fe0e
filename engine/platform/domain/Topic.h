#pragma once
// A topic of the participant: its name, the type registered for it and the name that type is registered under.
#include <string>

#include "platform/types/TypePtr.h"

namespace eprosima::fastdds::dds {
class Topic;
}

namespace platform {

class Topic {
public:
    Topic(eprosima::fastdds::dds::Topic* topic, std::string name, std::string registeredTypeName, TypePtr type)
        : m_topic(topic), m_name(std::move(name)), m_registeredTypeName(std::move(registeredTypeName)),
          m_type(std::move(type)) {}

    const std::string& Name() const { return m_name; }
    const std::string& RegisteredTypeName() const { return m_registeredTypeName; }
    const TypePtr& Type() const { return m_type; }
    // Owned by the participant; valid until it closes.
    eprosima::fastdds::dds::Topic* FastDdsTopic() const { return m_topic; }

private:
    eprosima::fastdds::dds::Topic* m_topic;
    std::string m_name;
    std::string m_registeredTypeName;
    TypePtr m_type;
};

} // namespace platform
