#include "platform/domain/Subscriber.h"

#include <fastdds/dds/core/status/StatusMask.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>
#include <fastdds/dds/topic/Topic.hpp>

#include <stdexcept>

#include "platform/domain/DataReader.h"
#include "platform/domain/FastDdsQos.h"
#include "platform/domain/ReturnCode.h"

namespace platform {

namespace fdds = eprosima::fastdds::dds;

Subscriber::Subscriber(std::string name, fdds::Subscriber* subscriber)
    : m_name(std::move(name)), m_subscriber(subscriber) {}

void Subscriber::SetAutoenableCreatedEntities(bool autoenable) {
    std::lock_guard lock(m_mutex);
    fdds::SubscriberQos qos;
    CheckReturnCode(m_subscriber->get_qos(qos), "get_qos of subscriber " + m_name);
    qos.entity_factory().autoenable_created_entities = autoenable;
    CheckReturnCode(m_subscriber->set_qos(qos), "set_qos of subscriber " + m_name);
}

bool Subscriber::AutoenableCreatedEntities() const {
    std::lock_guard lock(m_mutex);
    return m_subscriber->get_qos().entity_factory().autoenable_created_entities;
}

std::shared_ptr<DataReader> Subscriber::CreateDataReader(const std::shared_ptr<Topic>& topic, const QosPolicies& qos) {
    auto reader = std::make_shared<DataReader>(qos.entityName, topic);
    std::lock_guard lock(m_mutex);
    fdds::DataReaderQos readerQos = ToDataReaderQos(qos);
    BoundReaderHistory(readerQos, reader->Keyed(), DataReader::MAX_HISTORY_SAMPLES);
    fdds::DataReader* created = m_subscriber->create_datareader(
        topic->FastDdsTopic(), readerQos, reader->FastDdsListener(), fdds::StatusMask::data_available());
    if (created == nullptr) {
        throw std::runtime_error("Cannot create the data reader " + qos.entityName + " of topic " + topic->Name() +
                                 " in subscriber " + m_name + " (Fast DDS refused it; its QoS may be inconsistent)");
    }
    reader->Bind(created);
    m_readers.push_back(reader);
    return reader;
}

std::shared_ptr<DataReader> Subscriber::LookupDataReader(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    for (const auto& reader : m_readers) {
        if (reader->HasEntityName() && reader->EntityName() == name) {
            return reader;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<DataReader>> Subscriber::DataReaders() const {
    std::lock_guard lock(m_mutex);
    return m_readers;
}

void Subscriber::Enable() {
    std::lock_guard lock(m_mutex);
    CheckReturnCode(m_subscriber->enable(), "enable of subscriber " + m_name);
}

void Subscriber::Close() {
    std::lock_guard lock(m_mutex);
    for (const auto& reader : m_readers) {
        reader->Close();
    }
}

} // namespace platform
