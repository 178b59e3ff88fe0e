// Our codec first: Fast DDS defines CDR_BE and CDR_LE as macros, which would rewrite its constants.
#include "platform/cdr/Cdr.h"
#include "platform/domain/DataReader.h"

#include <fastdds/dds/log/Log.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>

#include <cstdint>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "platform/domain/DynamicTopicType.h"
#include "platform/domain/FastDdsConversions.h"
#include "platform/domain/ReturnCode.h"
#include "platform/types/DynamicType.h"

namespace platform {

using eprosima::fastrtps::types::ReturnCode_t;

void DataReader::DataAvailableListener::on_data_available(eprosima::fastdds::dds::DataReader* reader) {
    m_owner.Receive(*reader);
}

DataReader::DataReader(std::string name, std::shared_ptr<Topic> topic)
    : m_name(std::move(name)), m_topic(std::move(topic)), m_condition(std::make_shared<StatusCondition>()),
      m_listener(*this), m_keys(m_topic->Type()),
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

void DataReader::Receive(eprosima::fastdds::dds::DataReader& reader) {
    {
        const std::unique_lock taking(m_takeMutex, std::try_to_lock);
        if (taking.owns_lock()) {
            try {
                TakeReceived(reader, m_received, m_receivedBytes, MAX_QUEUED_SAMPLES, MAX_QUEUED_BYTES, false);
                if (m_received.size() >= MAX_QUEUED_SAMPLES || m_receivedBytes >= MAX_QUEUED_BYTES) {
                    m_leftInFastDds = true;
                }
            } catch (const std::exception& error) {
                m_leftInFastDds = true;
                EPROSIMA_LOG_ERROR(ZENDRIX_READER, "Queueing the samples of data reader " << m_name << " of topic "
                                                       << m_topic->Name() << " failed: " << error.what());
            }
        } else {
            m_leftInFastDds = true;
        }
    }
    m_condition->Notify(DATA_AVAILABLE_STATUS);
}

void DataReader::TakeReceived(eprosima::fastdds::dds::DataReader& reader, std::deque<ReceivedSample>& into,
                              size_t& intoBytes, size_t maxSamples, size_t maxBytes, bool throwFirstFailure) {
    const DynamicTopicType::TakeScope taking(true);
    eprosima::fastdds::dds::SampleInfo info;
    std::vector<std::byte> payload;
    bool first = true;
    // Fast DDS hands out a bounded number of samples per call: take one at a time until none is left.
    while (into.size() < maxSamples && intoBytes < maxBytes) {
        const ReturnCode_t code = reader.take_next_sample(&payload, &info);
        if (code == ReturnCode_t::RETCODE_NO_DATA) {
            break;
        }
        if (code != ReturnCode_t::RETCODE_OK) {
            // Samples already taken are gone from Fast DDS: hand them over and report the failure in the log.
            if (first && throwFirstFailure) {
                CheckReturnCode(code, "take on data reader " + m_name + " of topic " + m_topic->Name());
            }
            EPROSIMA_LOG_ERROR(ZENDRIX_READER, "take on data reader " << m_name << " of topic " << m_topic->Name()
                                                                      << " stopped: " << ReturnCodeText(code));
            break;
        }
        first = false;
        if (!info.valid_data) {
            payload.clear();
        }
        intoBytes += payload.size();
        into.push_back({std::move(payload), ToSampleInfo(info, ++m_taken)});
        payload = {};
    }
}

std::vector<ReaderSample> DataReader::Take() {
    std::deque<ReceivedSample> received;
    {
        std::shared_lock lock(m_mutex);
        eprosima::fastdds::dds::DataReader& reader = Live("take");
        const std::lock_guard taking(m_takeMutex);
        received.swap(m_received);
        size_t bytes = 0;
        std::swap(bytes, m_receivedBytes);
        // Then what Fast DDS holds beyond the queue: what came while the queue was full or while a take held it.
        if (m_leftInFastDds.exchange(false)) {
            TakeReceived(reader, received, bytes, SIZE_MAX, SIZE_MAX, received.empty());
        }
    }
    std::vector<ReaderSample> samples;
    samples.reserve(received.size());
    for (ReceivedSample& sample : received) {
        if (!sample.info.validData) {
            samples.push_back({DynamicData(m_topic->Type()), sample.info});
            continue;
        }
        try {
            samples.push_back({Decode(m_topic->Type(), sample.payload), sample.info});
        } catch (const std::exception& error) {
            EPROSIMA_LOG_ERROR(ZENDRIX_TYPE, "Cannot deserialize a sample of type " << RegisteredTypeName() << ": "
                                                                                     << error.what());
            continue;
        }
        if (m_keyed) {
            m_keys.Remember(sample.info.instanceHandle, samples.back().data);
        }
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
