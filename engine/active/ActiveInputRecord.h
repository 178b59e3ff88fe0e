#pragma once
#include <memory>
#include <string>

#include "platform/domain/DataReader.h"
#include "platform/domain/Topic.h"
#include "platform/types/TypePtr.h"

class ActiveTopicProcessor;

// One monitored topic of the active engine: its reader, the topic when the engine created it (empty for readers of
// the participant definition), its type and, once set up, the processor that dissects its samples.
class ActiveInputRecord {
public:
    ActiveInputRecord(std::string topicName, std::string typeName, std::string readerName,
                      std::shared_ptr<platform::DataReader> reader, std::shared_ptr<platform::Topic> topic,
                      platform::TypePtr dynamicType)
        : m_topicName(std::move(topicName)), m_typeName(std::move(typeName)), m_readerName(std::move(readerName)),
          m_reader(std::move(reader)), m_topic(std::move(topic)), m_dynamicType(std::move(dynamicType)) {}

    ~ActiveInputRecord() {
        // The platform handles go before the names, the processor last, in the order they were acquired.
        m_reader.reset();
        m_topic.reset();
        m_dynamicType.reset();
        m_topicProcessor.reset();
    }
    ActiveInputRecord(const ActiveInputRecord&) = delete;
    ActiveInputRecord& operator=(const ActiveInputRecord&) = delete;

    std::string m_topicName;
    std::string m_typeName;
    std::string m_readerName;
    std::shared_ptr<platform::DataReader> m_reader;
    std::shared_ptr<platform::Topic> m_topic;
    platform::TypePtr m_dynamicType;
    std::shared_ptr<ActiveTopicProcessor> m_topicProcessor; // set once, after insertion
};
