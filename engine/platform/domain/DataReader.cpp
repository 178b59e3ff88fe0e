// Our codec first: Fast DDS defines CDR_BE and CDR_LE as macros, which would rewrite its constants.
#include "platform/cdr/Cdr.h"
#include "platform/domain/DataReader.h"

#include <fastdds/dds/log/Log.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/DataReaderListener.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/qos/DataReaderQos.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <stdexcept>
#include <utility>

#include "platform/domain/DynamicTopicType.h"
#include "platform/domain/FastDdsConversions.h"
#include "platform/domain/ReturnCode.h"
#include "platform/domain/WriterSequenceGaps.h"
#include "platform/types/DynamicType.h"

namespace platform {

namespace fdds = eprosima::fastdds::dds;
using eprosima::fastrtps::types::ReturnCode_t;

struct DataReader::Impl {
    class Listener : public fdds::DataReaderListener {
    public:
        explicit Listener(Impl& impl) : m_impl(impl) {}
        void on_data_available(fdds::DataReader* reader) override { m_impl.Receive(*reader); }

    private:
        Impl& m_impl;
    };

    // A sample as taken from Fast DDS: where its serialized payload lies in its batch's bytes (none without valid
    // data) and its information.
    struct Received {
        size_t offset;
        size_t size;
        SampleInfo info;
    };

    // Samples in Fast DDS's order, their payloads one after the other: a batch costs a few allocations, not one
    // per sample, and a drained batch lends its buffers to the next one.
    struct Batch {
        std::vector<std::byte> bytes;
        std::vector<Received> samples;

        bool Full(size_t maxSamples, size_t maxBytes) const {
            return samples.size() >= maxSamples || bytes.size() >= maxBytes;
        }
        std::span<const std::byte> Payload(const Received& sample) const {
            return std::span(bytes).subspan(sample.offset, sample.size);
        }
        void Clear() {
            bytes.clear();
            samples.clear();
        }
        // Whether its buffers are small enough to keep for the next batch: a burst's are given back.
        bool Spare() const {
            return samples.capacity() <= MAX_SPARE_SAMPLES && bytes.capacity() <= MAX_SPARE_BYTES;
        }
        // Moves the samples of `later` behind these.
        void Append(Batch& later);
    };

    explicit Impl(DataReader& owner) : m_owner(owner), m_listener(*this) {}

    fdds::DataReader& Live(const char* operation) const;
    // On Fast DDS's receive thread: queues what arrived, unless a Take is taking from Fast DDS now (what arrived is
    // then left there for the next Take).
    void Receive(fdds::DataReader& reader);
    // Appends Fast DDS's samples to `into` while it holds fewer than the given numbers, counting the gaps before
    // them; m_takeMutex held. True when Fast DDS has no sample left. Throws when the first take fails and
    // `throwFirstFailure`; later failures end the take with a log line.
    bool TakeReceived(fdds::DataReader& reader, Batch& into, size_t maxSamples, size_t maxBytes,
                      bool throwFirstFailure);
    // Takes what Fast DDS holds and drops it, at most `maxSamples`; m_takeMutex held. Returns how many it dropped;
    // `drained` tells whether Fast DDS has no sample left.
    uint64_t DropReceived(fdds::DataReader& reader, int32_t maxSamples, bool& drained);
    // The queue, leaving an empty one with the spare buffers; m_queueMutex held.
    Batch SwapQueue();

    // Drained batches whose buffers are at most this large are kept for reuse; a burst's are given back.
    static constexpr size_t MAX_SPARE_SAMPLES = 1024;
    static constexpr size_t MAX_SPARE_BYTES = size_t{1} << 20;

    DataReader& m_owner;
    Listener m_listener;
    std::atomic<int64_t> m_taken{0};
    // A reliable keep-all reader: what its queue cannot hold waits in Fast DDS, holding back the writer.
    bool m_holdsBackWriter = false;
    WriterSequenceGaps m_gaps; // guarded by m_takeMutex
    std::atomic<uint64_t> m_lost{0};
    // Serialises the takes from Fast DDS (the receive thread's and Take's) and guards m_received and m_payload. The
    // receive thread holds Fast DDS's reader lock in its callback, so it only tries this one.
    std::mutex m_takeMutex;
    Batch m_received;                 // what the receive thread takes, before it joins the queue
    std::vector<std::byte> m_payload; // one taken payload, before it joins its batch
    // Guards the queue and the spare buffers, held only to move batches: the receive thread appends what it took
    // while it still holds m_takeMutex, so whatever Take finds in Fast DDS afterwards is newer than the queue.
    std::mutex m_queueMutex;
    Batch m_queue;
    Batch m_spare;
    // Set when the receive thread left samples in Fast DDS (the queue was full, or a Take was taking from Fast
    // DDS), cleared when it took all. Take then takes them itself; otherwise it only swaps the queue out.
    std::atomic<bool> m_leftInFastDds{true};
    // Take and KeyValue hold it shared, Close exclusively, so the Fast DDS reader is not deleted under a take.
    mutable std::shared_mutex m_mutex;
    fdds::DataReader* m_reader = nullptr;
};

void DataReader::Impl::Batch::Append(Batch& later) {
    if (samples.empty()) {
        std::swap(*this, later);
        return;
    }
    const size_t base = bytes.size();
    bytes.insert(bytes.end(), later.bytes.begin(), later.bytes.end());
    for (Received& sample : later.samples) {
        sample.offset += base;
        samples.push_back(std::move(sample));
    }
}

fdds::DataReader& DataReader::Impl::Live(const char* operation) const {
    if (m_reader == nullptr) {
        throw std::runtime_error(std::string(operation) + " on data reader " + m_owner.m_name + " of topic " +
                                 m_owner.m_topic->Name() + " failed: the reader is closed");
    }
    return *m_reader;
}

void DataReader::Impl::Receive(fdds::DataReader& reader) {
    bool notify = true;
    {
        const std::unique_lock taking(m_takeMutex, std::try_to_lock);
        if (taking.owns_lock()) {
            size_t queuedSamples = 0;
            size_t queuedBytes = 0;
            {
                const std::lock_guard queueing(m_queueMutex);
                queuedSamples = m_queue.samples.size();
                queuedBytes = m_queue.bytes.size();
            }
            const size_t roomSamples = MAX_QUEUED_SAMPLES - std::min(queuedSamples, MAX_QUEUED_SAMPLES);
            const size_t roomBytes = MAX_QUEUED_BYTES - std::min(queuedBytes, MAX_QUEUED_BYTES);
            bool drained = false;
            try {
                drained = TakeReceived(reader, m_received, roomSamples, roomBytes, false);
                if (!drained && !m_holdsBackWriter) {
                    // Counted now, per writer: a burst that ends while the queue is full has no later sample
                    // whose gap would tell.
                    m_lost.fetch_add(DropReceived(reader, MAX_HISTORY_SAMPLES, drained), std::memory_order_relaxed);
                }
            } catch (const std::exception& error) {
                EPROSIMA_LOG_ERROR(ZENDRIX_READER, "Queueing the samples of data reader "
                                                       << m_owner.m_name << " of topic " << m_owner.m_topic->Name()
                                                       << " failed: " << error.what());
            }
            m_leftInFastDds = !drained;
            bool wasEmpty = false;
            if (!m_received.samples.empty()) {
                const std::lock_guard queueing(m_queueMutex);
                wasEmpty = m_queue.samples.empty();
                m_queue.Append(m_received);
            }
            if (m_received.Spare()) {
                m_received.Clear();
            } else {
                m_received = Batch(); // what a burst grew it to is not kept for the rest of the run
            }
            // A queue that held samples already has a take coming, woken when it stopped being empty.
            notify = !drained || wasEmpty;
        } else {
            m_leftInFastDds = true;
        }
    }
    if (notify) {
        m_owner.m_condition->Notify(DATA_AVAILABLE_STATUS);
    }
}

bool DataReader::Impl::TakeReceived(fdds::DataReader& reader, Batch& into, size_t maxSamples, size_t maxBytes,
                                    bool throwFirstFailure) {
    const DynamicTopicType::TakeScope taking(true);
    fdds::SampleInfo info;
    bool first = true;
    // Fast DDS hands out a bounded number of samples per call: take one at a time until none is left.
    while (!into.Full(maxSamples, maxBytes)) {
        const ReturnCode_t code = reader.take_next_sample(&m_payload, &info);
        if (code == ReturnCode_t::RETCODE_NO_DATA) {
            if (m_gaps.Pending()) {
                m_lost.fetch_add(m_gaps.Settle(), std::memory_order_relaxed);
            }
            return true;
        }
        if (code != ReturnCode_t::RETCODE_OK) {
            // Samples already taken are gone from Fast DDS: hand them over and report the failure in the log.
            const std::string operation =
                "take on data reader " + m_owner.m_name + " of topic " + m_owner.m_topic->Name();
            if (first && throwFirstFailure) {
                CheckReturnCode(code, operation);
            }
            EPROSIMA_LOG_ERROR(ZENDRIX_READER, operation << " stopped: " << ReturnCodeText(code));
            return false;
        }
        first = false;
        const size_t offset = into.bytes.size();
        if (info.valid_data) {
            into.bytes.insert(into.bytes.end(), m_payload.begin(), m_payload.end());
        }
        into.samples.push_back({offset, into.bytes.size() - offset, ToSampleInfo(info, ++m_taken)});
        const SampleInfo& taken = into.samples.back().info;
        if (const uint64_t missing = m_gaps.Record(taken.publicationHandle, taken.publicationSequenceNumber.Value())) {
            m_lost.fetch_add(missing, std::memory_order_relaxed);
        }
    }
    return false;
}

uint64_t DataReader::Impl::DropReceived(fdds::DataReader& reader, int32_t maxSamples, bool& drained) {
    const DynamicTopicType::TakeScope taking(true);
    fdds::SampleInfo info;
    // Bounded by the history's resource limits, and by what arrives meanwhile: the receive thread calls this
    // holding Fast DDS's reader lock, so nothing arrives.
    uint64_t dropped = 0;
    drained = false;
    while (dropped < static_cast<uint64_t>(maxSamples)) {
        if (reader.take_next_sample(&m_payload, &info) != ReturnCode_t::RETCODE_OK) {
            drained = true;
            m_lost.fetch_add(m_gaps.Settle(), std::memory_order_relaxed);
            break;
        }
        ++dropped;
        m_lost.fetch_add(
            m_gaps.Record(ToInstanceHandle(info.publication_handle), info.sample_identity.sequence_number().to64long()),
            std::memory_order_relaxed);
    }
    return dropped;
}

DataReader::Impl::Batch DataReader::Impl::SwapQueue() {
    Batch queued = std::exchange(m_queue, std::move(m_spare));
    m_spare = Batch();
    return queued;
}

DataReader::DataReader(std::string name, std::shared_ptr<Topic> topic)
    : m_name(std::move(name)), m_topic(std::move(topic)), m_condition(std::make_shared<StatusCondition>()),
      m_keys(m_topic->Type()),
      m_keyed(m_topic->Type()->Resolved().Kind() == TypeKind::STRUCTURE && m_topic->Type()->Resolved().HasKey()),
      m_impl(std::make_unique<Impl>(*this)) {}

DataReader::~DataReader() = default;

const std::string& DataReader::EntityName() const {
    if (m_name.empty()) {
        throw std::runtime_error("The data reader of topic " + m_topic->Name() + " has no entity name");
    }
    return m_name;
}

fdds::DataReaderListener* DataReader::FastDdsListener() {
    return &m_impl->m_listener;
}

void DataReader::Bind(fdds::DataReader* reader) {
    std::unique_lock lock(m_impl->m_mutex);
    m_impl->m_reader = reader;
    const fdds::DataReaderQos qos = reader->get_qos();
    m_impl->m_holdsBackWriter =
        qos.reliability().kind == fdds::RELIABLE_RELIABILITY_QOS && qos.history().kind == fdds::KEEP_ALL_HISTORY_QOS;
}

void DataReader::Close() {
    std::unique_lock lock(m_impl->m_mutex);
    m_impl->m_reader = nullptr;
}

std::vector<ReaderSample> DataReader::Take() {
    Impl& impl = *m_impl;
    Impl::Batch received;
    {
        std::shared_lock lock(impl.m_mutex);
        fdds::DataReader& reader = impl.Live("take");
        if (impl.m_leftInFastDds) {
            // What Fast DDS holds beyond the queue came after it: what came while the queue was full or while a
            // take held Fast DDS.
            const std::lock_guard taking(impl.m_takeMutex);
            {
                const std::lock_guard queueing(impl.m_queueMutex);
                received = impl.SwapQueue();
            }
            if (impl.m_leftInFastDds.exchange(false)) {
                // A take that failed may have left samples in Fast DDS: the next Take tries again.
                bool drained = false;
                try {
                    drained = impl.TakeReceived(reader, received, MAX_QUEUED_SAMPLES, MAX_QUEUED_BYTES,
                                                received.samples.empty());
                } catch (...) {
                    impl.m_leftInFastDds = true;
                    throw;
                }
                if (!drained) {
                    // The rest is for the next take, which this notification asks for.
                    impl.m_leftInFastDds = true;
                    m_condition->Notify(DATA_AVAILABLE_STATUS);
                }
            }
        } else {
            const std::lock_guard queueing(impl.m_queueMutex);
            received = impl.SwapQueue();
        }
    }
    std::vector<ReaderSample> samples;
    samples.reserve(received.samples.size());
    for (const Impl::Received& sample : received.samples) {
        if (!sample.info.validData) {
            samples.push_back({DynamicData(m_topic->Type()), sample.info});
            continue;
        }
        try {
            samples.push_back({Decode(m_topic->Type(), received.Payload(sample)), sample.info});
        } catch (const std::exception& error) {
            samples.push_back({DynamicData(m_topic->Type()), sample.info, error.what()});
            continue;
        }
        if (m_keyed) {
            m_keys.Remember(sample.info.instanceHandle, samples.back().data);
        }
    }
    if (received.Spare()) {
        received.Clear();
        const std::lock_guard queueing(impl.m_queueMutex);
        if (impl.m_spare.samples.capacity() < received.samples.capacity()) {
            impl.m_spare = std::move(received);
        }
    }
    return samples;
}

std::optional<DynamicData> DataReader::KeyValue(const InstanceHandle& handle) const {
    std::shared_lock lock(m_impl->m_mutex);
    m_impl->Live("key_value");
    return m_keys.Find(handle);
}

uint64_t DataReader::LostSamples() const {
    return m_impl->m_lost.load(std::memory_order_relaxed);
}

uint64_t DataReader::DiscardHeld() {
    Impl& impl = *m_impl;
    std::shared_lock lock(impl.m_mutex);
    const std::lock_guard taking(impl.m_takeMutex);
    uint64_t discarded = 0;
    {
        const std::lock_guard queueing(impl.m_queueMutex);
        discarded = impl.m_queue.samples.size();
        impl.m_queue = Impl::Batch();
    }
    if (impl.m_reader != nullptr) {
        // Bounded: what arrives meanwhile joins the history, one history's worth per round at most.
        bool drained = false;
        for (int round = 0; round < MAX_DISCARD_ROUNDS && !drained; ++round) {
            discarded += impl.DropReceived(*impl.m_reader, MAX_HISTORY_SAMPLES, drained);
        }
    }
    impl.m_lost.fetch_add(impl.m_gaps.Settle(), std::memory_order_relaxed);
    return discarded;
}

void DataReader::Enable() {
    std::shared_lock lock(m_impl->m_mutex);
    CheckReturnCode(m_impl->Live("enable").enable(), "enable of data reader " + m_name);
}

bool DataReader::IsEnabled() const {
    std::shared_lock lock(m_impl->m_mutex);
    return m_impl->m_reader != nullptr && m_impl->m_reader->is_enabled();
}

} // namespace platform
