// The reference reader of ActiveMonitoringBench: a plain Fast DDS application that reads ddsperf's KeyedSeq topic
// with its own hand-written type support and takes every sample inside on_data_available, as Fast DDS's examples
// do. It counts the valid samples and the gaps in their sequence numbers, and prints one line when SIGTERM or SIGINT
// ends it:
//   received <count> lost <gaps> seconds <first to last sample>
//
// Usage: PlainFastDdsReader <domain> reliable|best-effort
// It starts a DDS participant: run it only inside a private network namespace (see ActiveMonitoringBench).
#include <fastdds/dds/domain/DomainParticipant.hpp>
#include <fastdds/dds/domain/DomainParticipantFactory.hpp>
#include <fastdds/dds/subscriber/DataReader.hpp>
#include <fastdds/dds/subscriber/DataReaderListener.hpp>
#include <fastdds/dds/subscriber/SampleInfo.hpp>
#include <fastdds/dds/subscriber/Subscriber.hpp>
#include <fastdds/dds/topic/TopicDataType.hpp>
#include <fastdds/dds/topic/TypeSupport.hpp>
#include <fastdds/rtps/transport/UDPv4TransportDescriptor.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace fdds = eprosima::fastdds::dds;
namespace rtps = eprosima::fastrtps::rtps;

namespace {

// Decodes KeyedSeq payloads by hand and keeps running totals of what arrives. main registers
// KeyedSeqType with the participant, and the reader then uses it to turn each payload into a
// KeyedSeq and its key into an instance handle. CountingListener takes the decoded samples in the
// reader's callback and updates its totals, while the main thread only sleeps until a signal sets
// g_stop. The totals are printed after the DDS entities are deleted, when no callback can still
// change them.
struct KeyedSeq {
    uint32_t seq = 0;
    uint32_t keyval = 0;
    std::vector<uint8_t> baggage;
};

// The swap assumes a little-endian host: bytes 00 00 00 05 with littleEndian false load as
// 0x05000000 and swap to 5. Copying with memcpy avoids a misaligned read.
uint32_t ReadU32(const uint8_t* bytes, bool littleEndian) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return littleEndian ? value : __builtin_bswap32(value);
}

// XCDR1 of @final struct KeyedSeq { unsigned long seq; @key unsigned long keyval; sequence<octet> baggage; }.
class KeyedSeqType : public fdds::TopicDataType {
public:
    KeyedSeqType() {
        setName("KeyedSeq");
        m_typeSize = 1024;
        // The type has a @key member, so getKey must supply the instance handle.
        m_isGetKeyDefined = true;
        auto_fill_type_object(false);
        auto_fill_type_information(false);
    }

    // This program creates no writer, so nothing has to be encoded.
    bool serialize(void*, rtps::SerializedPayload_t*) override { return false; }

    bool deserialize(rtps::SerializedPayload_t* payload, void* data) override {
        // Four octets of encapsulation header, then seq, keyval and the baggage length at four
        // octets each.
        constexpr uint32_t FIXED = 4 + 12;
        if (payload->length < FIXED) {
            return false;
        }
        const uint8_t* bytes = payload->data;
        // The low bit of the second encapsulation octet gives the byte order of all that follows:
        // 1 is little endian.
        const bool littleEndian = (bytes[1] & 1) != 0;
        auto& sample = *static_cast<KeyedSeq*>(data);
        sample.seq = ReadU32(bytes + 4, littleEndian);
        sample.keyval = ReadU32(bytes + 8, littleEndian);
        const uint32_t length = ReadU32(bytes + 12, littleEndian);
        // The check above keeps this subtraction from wrapping. A 116-octet payload leaves room
        // for 100 octets of baggage; a declared length of 101 is refused before anything is read
        // past the end.
        if (length > payload->length - FIXED) {
            return false;
        }
        sample.baggage.assign(bytes + FIXED, bytes + FIXED + length);
        return true;
    }

    std::function<uint32_t()> getSerializedSizeProvider(void*) override {
        return [] { return 16u; };
    }
    void* createData() override { return new KeyedSeq(); }
    void deleteData(void* data) override { delete static_cast<KeyedSeq*>(data); }

    // Writes the key in big-endian order whatever the sender's byte order: keyval 0x01020304 gives
    // 01 02 03 04 and then zeros. Four octets fit in the 16-octet handle, so no hash is taken and
    // the last argument is ignored.
    bool getKey(void* data, rtps::InstanceHandle_t* handle, bool) override {
        const uint32_t key = static_cast<KeyedSeq*>(data)->keyval;
        handle->value = {};
        handle->value[0] = static_cast<uint8_t>(key >> 24);
        handle->value[1] = static_cast<uint8_t>(key >> 16);
        handle->value[2] = static_cast<uint8_t>(key >> 8);
        handle->value[3] = static_cast<uint8_t>(key);
        return true;
    }
};

class CountingListener : public fdds::DataReaderListener {
public:
    void on_data_available(fdds::DataReader* reader) override {
        fdds::SampleInfo info;
        // One callback can stand for several samples, so it takes until the reader has none left.
        // m_sample is reused, which lets baggage keep its capacity between samples.
        while (reader->take_next_sample(&m_sample, &info) == ReturnCode_t::RETCODE_OK) {
            // Dispose and unregister notices carry no data, so they must not touch the counts or
            // the sequence check.
            if (!info.valid_data) {
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            // The first sample only starts the clock, since a reader joining late can start at any
            // number. After that a jump from 5 to 9 adds 3 lost.
            if (m_received == 0) {
                m_first = now;
            } else if (m_sample.seq > m_lastSeq + 1) {
                m_lost += m_sample.seq - m_lastSeq - 1;
            }
            m_last = now;
            m_lastSeq = m_sample.seq;
            ++m_received;
        }
    }

    // With no sample or just one, both time points are equal and the duration is 0.
    void Print() const {
        const double seconds = std::chrono::duration<double>(m_last - m_first).count();
        std::printf("received %llu lost %llu seconds %.6f\n", static_cast<unsigned long long>(m_received),
                    static_cast<unsigned long long>(m_lost), seconds);
        std::fflush(stdout);
    }

private:
    KeyedSeq m_sample;
    uint64_t m_received = 0;
    uint64_t m_lost = 0;
    uint32_t m_lastSeq = 0;
    std::chrono::steady_clock::time_point m_first;
    std::chrono::steady_clock::time_point m_last;
};

// The type a signal handler may portably write; volatile makes the waiting loop read it afresh.
volatile sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[2]) != "reliable" && std::string(argv[2]) != "best-effort")) {
        std::fprintf(stderr, "usage: %s <domain> reliable|best-effort\n", argv[0]);
        return 2;
    }
    const int domain = std::stoi(argv[1]);
    const bool reliable = std::string(argv[2]) == "reliable";
    // Installed before the DDS setup, so a signal arriving during setup is remembered and the wait
    // loop is skipped.
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);

    // UDPv4 alone, as the engine's participant.
    fdds::DomainParticipantQos participantQos;
    // Without this the built-in transports would stay active beside the one added below.
    participantQos.transport().use_builtin_transports = false;
    participantQos.transport().user_transports.push_back(
        std::make_shared<eprosima::fastdds::rtps::UDPv4TransportDescriptor>());
    fdds::DomainParticipantFactory* factory = fdds::DomainParticipantFactory::get_instance();
    fdds::DomainParticipant* participant = factory->create_participant(domain, participantQos);
    if (participant == nullptr) {
        std::fprintf(stderr, "cannot create the participant\n");
        return 1;
    }
    // TypeSupport takes ownership of the object. The type name given to create_topic must equal
    // the one set in its constructor.
    fdds::TypeSupport type(new KeyedSeqType());
    type.register_type(participant);
    fdds::Topic* topic = participant->create_topic(reliable ? "DDSPerfRDataKS" : "DDSPerfUDataKS", "KeyedSeq",
                                                   fdds::TOPIC_QOS_DEFAULT);
    fdds::Subscriber* subscriber = participant->create_subscriber(fdds::SUBSCRIBER_QOS_DEFAULT);
    fdds::DataReaderQos readerQos = fdds::DATAREADER_QOS_DEFAULT;
    if (reliable) {
        readerQos.reliability().kind = fdds::RELIABLE_RELIABILITY_QOS;
        // Keeps every sample until it is taken, where the best-effort reader below keeps only the
        // newest one per key.
        readerQos.history().kind = fdds::KEEP_ALL_HISTORY_QOS;
    } else {
        readerQos.reliability().kind = fdds::BEST_EFFORT_RELIABILITY_QOS;
        readerQos.history().kind = fdds::KEEP_LAST_HISTORY_QOS;
        readerQos.history().depth = 1;
    }
    CountingListener listener;
    fdds::DataReader* reader =
        subscriber->create_datareader(topic, readerQos, &listener, fdds::StatusMask::data_available());
    if (topic == nullptr || reader == nullptr) {
        std::fprintf(stderr, "cannot create the topic or the reader\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, so a waiting parent process would not see the line without the
    // flush.
    std::fflush(stdout);
    while (g_stop == 0) {
        pause();
    }
    // The factory refuses to delete a participant that still has entities. Removing the reader
    // here also ends the use of listener, which lives on this stack.
    participant->delete_contained_entities();
    factory->delete_participant(participant);
    listener.Print();
    return 0;
}
