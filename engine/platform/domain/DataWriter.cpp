#include "platform/domain/DataWriter.h"

#include <fastdds/dds/publisher/DataWriter.hpp>

#include <mutex>
#include <stdexcept>

#include "platform/domain/ReturnCode.h"
#include "platform/types/DynamicType.h"

namespace platform {

DataWriter::DataWriter(std::string name, std::shared_ptr<Topic> topic)
    : m_name(std::move(name)), m_topic(std::move(topic)) {}

void DataWriter::Bind(eprosima::fastdds::dds::DataWriter* writer) {
    std::unique_lock lock(m_mutex);
    m_writer = writer;
}

void DataWriter::Close() {
    std::unique_lock lock(m_mutex);
    m_writer = nullptr;
}

eprosima::fastdds::dds::DataWriter& DataWriter::Live(const char* operation) const {
    if (m_writer == nullptr) {
        throw std::runtime_error(std::string(operation) + " on data writer " + m_name + " of topic " +
                                 m_topic->Name() + " failed: the writer is closed");
    }
    return *m_writer;
}

void DataWriter::CheckType(const DynamicData& sample, const char* operation) const {
    const DynamicType& topicType = m_topic->Type()->Resolved();
    if (&sample.Type() != &topicType && !SameType(sample.Type(), topicType)) {
        throw std::runtime_error(std::string(operation) + " on data writer " + m_name + " failed: the sample is of type " +
                                 sample.Type().Name() + ", the topic " + m_topic->Name() + " is of type " +
                                 m_topic->Type()->Name());
    }
}

void DataWriter::Write(const DynamicData& sample) {
    CheckType(sample, "write");
    std::shared_lock lock(m_mutex);
    // Fast DDS takes a non-const pointer; our type support only reads the sample.
    CheckReturnCode(Live("write").write(const_cast<DynamicData*>(&sample), eprosima::fastdds::dds::HANDLE_NIL),
                    "write on data writer " + m_name);
}

void DataWriter::Dispose(const DynamicData& keyHolder) {
    CheckType(keyHolder, "dispose");
    std::shared_lock lock(m_mutex);
    eprosima::fastdds::dds::DataWriter& writer = Live("dispose");
    CheckReturnCode(writer.dispose(const_cast<DynamicData*>(&keyHolder), eprosima::fastdds::dds::HANDLE_NIL),
                    "dispose on data writer " + m_name);
}

void DataWriter::Enable() {
    std::shared_lock lock(m_mutex);
    CheckReturnCode(Live("enable").enable(), "enable of data writer " + m_name);
}

bool DataWriter::IsEnabled() const {
    std::shared_lock lock(m_mutex);
    return m_writer != nullptr && m_writer->is_enabled();
}

} // namespace platform
