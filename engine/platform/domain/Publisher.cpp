/*
 * Wraps a Fast DDS publisher and shares ownership of the writers created through it.
 * CreateDataWriter converts the QoS, has Fast DDS create the entity and binds it to our DataWriter
 * before listing it, so lookups find only bound writers. m_mutex serializes the calls on the
 * publisher and guards the list.
 */
#include "platform/domain/Publisher.h"

#include <fastdds/dds/publisher/DataWriter.hpp>
#include <fastdds/dds/publisher/Publisher.hpp>
#include <fastdds/dds/topic/Topic.hpp>

#include <stdexcept>

#include "platform/domain/FastDdsQos.h"
#include "platform/domain/ReturnCode.h"
#include "platform/domain/WriterRepresentations.h"

namespace platform {

namespace fdds = eprosima::fastdds::dds;

Publisher::Publisher(std::string name, fdds::Publisher* publisher)
    : m_name(std::move(name)), m_publisher(publisher) {}

void Publisher::SetAutoenableCreatedEntities(bool autoenable) {
    std::lock_guard lock(m_mutex);
    fdds::PublisherQos qos;
    CheckReturnCode(m_publisher->get_qos(qos), "get_qos of publisher " + m_name);
    qos.entity_factory().autoenable_created_entities = autoenable;
    CheckReturnCode(m_publisher->set_qos(qos), "set_qos of publisher " + m_name);
}

bool Publisher::AutoenableCreatedEntities() const {
    std::lock_guard lock(m_mutex);
    return m_publisher->get_qos().entity_factory().autoenable_created_entities;
}

std::shared_ptr<DataWriter> Publisher::CreateDataWriter(const std::shared_ptr<Topic>& topic, const QosPolicies& qos) {
    auto writer = std::make_shared<DataWriter>(qos.entityName, topic);
    std::lock_guard lock(m_mutex);
    fdds::DataWriterQos writerQos = ToDataWriterQos(qos);
    if (WriterRepresentations::NeedsXcdr2(*topic->Type())) {
        writerQos.representation().m_value = {fdds::XCDR2_DATA_REPRESENTATION}; // what DynamicTopicType sends
    }
    fdds::DataWriter* created = m_publisher->create_datawriter(topic->FastDdsTopic(), writerQos);
    // Throwing before Bind and push_back leaves the list unchanged, and the unbound writer object
    // is released with the exception.
    if (created == nullptr) {
        throw std::runtime_error("Cannot create the data writer " + qos.entityName + " of topic " + topic->Name() +
                                 " in publisher " + m_name + " (Fast DDS refused it; its QoS may be inconsistent)");
    }
    writer->Bind(created);
    m_writers.push_back(writer);
    return writer;
}

std::shared_ptr<DataWriter> Publisher::LookupDataWriter(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    for (const auto& writer : m_writers) {
        // Names need not be unique: the first match in creation order wins, and an empty name
        // finds the first unnamed writer.
        if (writer->EntityName() == name) {
            return writer;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<DataWriter>> Publisher::DataWriters() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so callers can iterate without the lock; writers created later do not appear
    // in it.
    return m_writers;
}

void Publisher::Enable() {
    std::lock_guard lock(m_mutex);
    CheckReturnCode(m_publisher->enable(), "enable of publisher " + m_name);
}

void Publisher::Close() {
    std::lock_guard lock(m_mutex);
    // Closed writers stay in the list, so LookupDataWriter and DataWriters still return them.
    for (const auto& writer : m_writers) {
        writer->Close();
    }
}

} // namespace platform
