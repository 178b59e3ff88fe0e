#include "platform/domain/DataReader.h"

#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>

#include <mutex>
#include <stdexcept>

#include "platform/domain/DynamicTopicType.h"
#include "platform/domain/FastDdsConversions.h"
#include "platform/domain/ReturnCode.h"
#include "platform/types/DynamicType.h"

namespace platform {

using eprosima::fastrtps::types::ReturnCode_t;

void DataReader::DataAvailableListener::on_data_available(eprosima::fastdds::dds::DataReader*) {
    m_condition.Notify(DATA_AVAILABLE_STATUS);
}

DataReader::DataReader(std::string name, std::shared_ptr<Topic> topic)
    : m_name(std::move(name)), m_topic(std::move(topic)), m_condition(std::make_shared<StatusCondition>()),
      m_listener(*m_condition), m_keys(m_topic->Type()),
      m_keyed(m_topic->Type()->Resolved().Kind() == TypeKind::STRUCTURE && m_topic->Type()->Resolved().HasKey()) {}

DataReader::~DataReader() = default;

const std::string& DataReader::EntityName() const {
    if (m_name.empty()) {
        throw std::runtime_error("The data reader of topic " + m_topic->Name() + " has no entity name");
    }
    return m_name;
}

void DataReader::Bind(eprosima::fastdds::dds::DataReader* reader) {
    std::unique_lock lock(m_mutex);
    m_reader = reader;
}

void DataReader::Close() {
    std::unique_lock lock(m_mutex);
    m_reader = nullptr;
}

eprosima::fastdds::dds::DataReader& DataReader::Live(const char* operation) const {
    if (m_reader == nullptr) {
        throw std::runtime_error(std::string(operation) + " on data reader " + m_name + " of topic " +
                                 m_topic->Name() + " failed: the reader is closed");
    }
    return *m_reader;
}

std::vector<ReaderSample> DataReader::Take() {
    std::shared_lock lock(m_mutex);
    eprosima::fastdds::dds::DataReader& reader = Live("take");
    std::vector<ReaderSample> samples;
    DynamicData holder(m_topic->Type());
    eprosima::fastdds::dds::SampleInfo info;
    const DynamicTopicType::TakeScope taking;
    // Fast DDS hands out a bounded number of samples per call: take one at a time until none is left.
    while (true) {
        const ReturnCode_t code = reader.take_next_sample(&holder, &info);
        if (code == ReturnCode_t::RETCODE_NO_DATA) {
            break;
        }
        CheckReturnCode(code, "take on data reader " + m_name + " of topic " + m_topic->Name());
        ReaderSample sample{info.valid_data ? std::move(holder) : DynamicData(m_topic->Type()),
                            ToSampleInfo(info, ++m_taken)};
        if (sample.info.validData && m_keyed) {
            m_keys.Remember(sample.info.instanceHandle, sample.data);
        }
        samples.push_back(std::move(sample));
        holder = DynamicData(m_topic->Type());
    }
    return samples;
}

std::optional<DynamicData> DataReader::KeyValue(const InstanceHandle& handle) const {
    std::shared_lock lock(m_mutex);
    Live("key_value");
    return m_keys.Find(handle);
}

void DataReader::Enable() {
    std::shared_lock lock(m_mutex);
    CheckReturnCode(Live("enable").enable(), "enable of data reader " + m_name);
}

bool DataReader::IsEnabled() const {
    std::shared_lock lock(m_mutex);
    return m_reader != nullptr && m_reader->is_enabled();
}

} // namespace platform
