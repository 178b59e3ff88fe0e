#include "platform/domain/DataReader.h"

#include <fastdds/dds/log/Log.hpp>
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
        if (code != ReturnCode_t::RETCODE_OK) {
            // Samples already taken are gone from Fast DDS: hand them over and report the failure in the log.
            if (samples.empty()) {
                CheckReturnCode(code, "take on data reader " + m_name + " of topic " + m_topic->Name());
            }
            EPROSIMA_LOG_ERROR(ZENDRIX_READER, "take on data reader " << m_name << " of topic " << m_topic->Name()
                                                                      << " stopped: " << ReturnCodeText(code));
            break;
        }
        if (!info.valid_data) {
            samples.push_back({DynamicData(m_topic->Type()), ToSampleInfo(info, ++m_taken)});
            continue;
        }
        ReaderSample sample{std::move(holder), ToSampleInfo(info, ++m_taken)};
        holder = DynamicData(m_topic->Type());
        if (m_keyed) {
            m_keys.Remember(sample.info.instanceHandle, sample.data);
        }
        samples.push_back(std::move(sample));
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
