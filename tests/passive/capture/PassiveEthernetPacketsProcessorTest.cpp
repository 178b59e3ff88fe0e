// The capture processor over capture files: what it queues, what it logs, how it opens and closes its source.
#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "passive/capture/PassiveEthernetPacketsProcessor.h"
#include "support/CapturedLog.h"
#include "support/ScratchDirectory.h"
#include "support/capture/CaptureBytes.h"
#include "support/capture/CaptureFileReader.h"
#include "support/capture/SubmessageBytes.h"

namespace {

Bytes RtpsPayload(size_t size) {
    Bytes payload{'R', 'T', 'P', 'S'};
    payload.resize(size, 0x5a);
    return payload;
}

// The data goes directly behind the IP header whatever the protocol is, so callers that want UDP
// wrap their payload in UdpDatagram first.
Bytes Frame(uint8_t protocol, const Bytes& data) {
    Ipv4Fields ip;
    ip.protocol = protocol;
    return EthernetFrame(ip, data);
}

// UDP with RTPS, TCP, ICMP, UDP too short for RTPS, UDP of another protocol, and a fragmented RTPS datagram.
std::vector<CapturedFrame> MixedTraffic() {
    // The order matches the list above. The first frame is kept, the next two count as not UDP,
    // and the last two as not RTPS: 11 bytes is one short of the smallest payload kept, and the
    // other has the wrong magic.
    std::vector<CapturedFrame> frames{
        {Frame(17, UdpDatagram(RtpsPayload(12)))},
        {Frame(6, Bytes(40, 0))},
        {Frame(1, Bytes(8, 0))},
        {Frame(17, UdpDatagram(RtpsPayload(11)))},
        {Frame(17, UdpDatagram(Bytes{'R', 'T', 'P', 'X', 0, 0, 0, 0, 0, 0, 0, 0}))},
    };
    Ipv4Fields ip;
    ip.identification = 0x0a0b;
    // 3008 bytes with the UDP header give fragments of 1480, 1480 and 48, so the capture has eight
    // frames in all. The returned vector lives until the loop ends, which is why its frames can be
    // moved out.
    for (Bytes& fragment : FragmentFrames(ip, UdpDatagram(RtpsPayload(3000)), 1480)) {
        frames.push_back({std::move(fragment)});
    }
    return frames;
}

// An RTPS message of `samples` DATA submessages of 16 payload bytes each, as a fast writer of small samples packs them.
Bytes RtpsMessageOfSamples(uint32_t samples) {
    Bytes message{'R', 'T', 'P', 'S', 2, 3, 0x01, 0x0f};
    // Eight bytes are there already, so this adds the 12 that complete the 20-byte RTPS header.
    message.resize(20, 0x11); // the GUID prefix
    for (uint32_t sn = 1; sn <= samples; ++sn) {
        // The payload is 4 + 12 = 16 bytes. Sequence numbers run upward from 1, so no two samples
        // of one message share a number.
        const Bytes data = DataHeader(true, 0, 0x00000102, 0, sn).Raw(Bytes{0, 1, 0, 0}).Raw(Bytes(12, 7)).Build(0x15, 0x05);
        message.insert(message.end(), data.begin(), data.end());
    }
    return message;
}

class CaptureFileTest : public testing::Test {
protected:
    // Link type 1 is Ethernet in a pcap file header. Passing another value changes what the file
    // claims to hold, not the bytes of the frames.
    std::filesystem::path Write(const std::string& name, const std::vector<CapturedFrame>& frames,
                                uint32_t linkType = 1) {
        const auto path = m_scratch.Path() / name;
        WritePcap(path, frames, linkType);
        return path;
    }

    // gtest builds a new fixture for each test, and with it a new ScratchDirectory.
    ScratchDirectory m_scratch;
};

TEST_F(CaptureFileTest, QueuesOnlyRtpsDatagrams) {
    const CaptureFileContents contents = ReadCaptureFile(Write("mixed.pcap", MixedTraffic()));
    ASSERT_EQ(contents.messages.size(), 2u);
    EXPECT_EQ(contents.messages[0]->payload->size(), 12u);
    EXPECT_EQ(contents.messages[1]->payload->size(), 3000u);
    EXPECT_EQ(contents.messages[1]->ip_header->identification, 0x0a0b);
    // Together with the two messages these counters account for all eight frames: 2 kept, 2 not
    // UDP, 2 not RTPS and 2 fragments held until the third completed the datagram.
    EXPECT_EQ(contents.counters.notUdp, 2u);
    EXPECT_EQ(contents.counters.notRtps, 2u);
    EXPECT_EQ(contents.counters.fragmentsHeld, 2u);
}

TEST_F(CaptureFileTest, LogsEachDropTheEndOfTheFileAndTheExit) {
    SKIP_UNLESS_LOGGED(Zendrix::trace);
    CapturedLog log;
    const auto path = Write("mixed.pcap", MixedTraffic());
    // The returned contents are ignored; reading the file is what fills the log.
    ReadCaptureFile(path);
    EXPECT_EQ(log.Count("info", "Dissecting " + path.string()), 1u);
    // Twice, for the TCP and the ICMP frame, which share the default source and identification.
    EXPECT_EQ(log.Count("debug", "Discarding non-UDP Message from 10.0.0.1 ip.id #4660"), 2u);
    EXPECT_EQ(log.Count("debug", "Discard non-RTPS Message from 10.0.0.1"), 1u);
    EXPECT_EQ(log.Count("debug", "Discarding a non-RTPS Message from 10.0.0.1"), 1u);
    // The logged size is the UDP length, header included: 12 + 8 = 20 here and 3000 + 8 = 3008
    // below, where #2571 is 0x0a0b in decimal.
    EXPECT_EQ(log.Count("trace", "Enqueuing a UDP RTPS Message from 10.0.0.1:7400 ip.id #4660 of size (bytes) 20"), 1u);
    EXPECT_EQ(log.Count("trace", "Enqueuing a UDP RTPS Message from 10.0.0.1:7400 ip.id #2571 of size (bytes) 3008"),
              1u);
    EXPECT_EQ(log.Count("info", "EOF was reached reading from an offline capture " + path.string()), 1u);
    EXPECT_EQ(log.Count("trace", "Exiting Operation"), 1u);
}

TEST_F(CaptureFileTest, RelativeNameResolvesAgainstTheWorkingDirectory) {
    const auto absolute = Write("relative.pcap", MixedTraffic());
    // Has to come before Init is given the bare file name, which is looked up in the directory
    // current at that time.
    m_scratch.EnterAsWorkingDirectory();
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(std::make_shared<boost::asio::thread_pool>(1),
                                                                     []() {});
    PassiveEthernetPacketsProcessor relative, whole;
    relative.Init("relative.pcap", queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
    whole.Init(absolute.string(), queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
    EXPECT_EQ(relative.Path(), (std::filesystem::current_path() / "relative.pcap").string());
    // Compared as paths rather than strings, since path equality goes element by element and a
    // doubled separator makes no difference.
    EXPECT_EQ(std::filesystem::path(relative.Path()), std::filesystem::path(whole.Path()));
    relative.Terminate();
    whole.Terminate();
}

TEST_F(CaptureFileTest, MissingFileFailsWithTheResolvedPath) {
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(std::make_shared<boost::asio::thread_pool>(1),
                                                                     []() {});
    PassiveEthernetPacketsProcessor processor;
    const std::string path = (m_scratch.Path() / "absent.pcap").string();
    try {
        processor.Init(path, queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below cannot swallow it.
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // A result of 0 from rfind with start position 0 means the text begins with this prefix.
        // What follows \"Error: \" is left out of the comparison and is shown if the check fails.
        EXPECT_EQ(std::string(e.what()).rfind("Init Unable to open pcap file: " + path + ". Error: ", 0), 0u)
            << e.what();
    }
}

TEST_F(CaptureFileTest, TerminateRightAfterInitClosesTheSourceAndALateLoopDoesNothing) {
    auto pool = std::make_shared<boost::asio::thread_pool>(1);
    // A plain int is enough, because it is read after the pool was joined and no run can still be
    // writing it.
    int runs = 0;
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(pool, [&runs]() { ++runs; });
    auto processor = std::make_shared<PassiveEthernetPacketsProcessor>();
    processor->Init(Write("late.pcap", MixedTraffic()).string(), queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
    processor->Terminate();
    // The closed source is tried both ways, by a direct call on this thread and through the pool,
    // and neither may queue an item.
    processor->Operation();
    processor->Run(pool);
    pool->join();
    EXPECT_EQ(runs, 0);
}

TEST_F(CaptureFileTest, RunReadsTheFileOnThePool) {
    auto pool = std::make_shared<boost::asio::thread_pool>(2);
    std::mutex mutex;
    std::vector<size_t> sizes;
    // The task has to pop from the very queue it is passed to, which does not exist yet while the
    // lambda is built. The weak pointer is filled right after construction and must be set before
    // the first item is queued, or lock() would return null.
    std::weak_ptr<MessageQueueManager<RTPSMessage>> weak;
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(pool, [&]() {
        auto message = weak.lock()->Pop();
        // With two pool threads, consumer runs may overlap, so the vector needs the lock. Their
        // order is not fixed either, which is why the test compares the number of sizes and not
        // the sequence.
        std::lock_guard<std::mutex> lock(mutex);
        sizes.push_back(message->payload->size());
    });
    weak = queue;
    auto processor = std::make_shared<PassiveEthernetPacketsProcessor>();
    processor->Init(Write("pool.pcap", MixedTraffic()).string(), queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
    processor->Run(pool);
    // The join waits for the reading loop and for the runs it posted. Terminating before it could
    // close the source while the file is still being read.
    pool->join();
    processor->Terminate();
    EXPECT_EQ(sizes.size(), 2u);
}

TEST_F(CaptureFileTest, NonEthernetFileIsRefusedNamingItsLinkType) {
    // Read as Ethernet, a Linux-cooked capture would yield nothing, and say so only in the log.
    const auto path = Write("cooked.pcap", MixedTraffic(), 113);
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(std::make_shared<boost::asio::thread_pool>(1),
                                                                     []() {});
    PassiveEthernetPacketsProcessor processor;
    try {
        processor.Init(path.string(), queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The whole text is compared. The frames are the same Ethernet ones as elsewhere, so the
        // refusal rests on the link type in the file header, and it comes from Init, before any
        // frame is read.
        EXPECT_STREQ(e.what(), ("Init Unable to dissect pcap file: " + path.string() +
                                ". Its link type is LINUX_SLL (Linux cooked v1); only Ethernet (EN10MB) captures can "
                                "be read")
                                   .c_str());
    }
}

// Small samples come a hundred to a message: the backlog is looked at every few hundred samples, not only every 64
// messages, and each message says how many samples it weighs.
TEST_F(CaptureFileTest, BacklogIsLookedAtEveryFewHundredSamplesOfTheFile) {
    std::vector<CapturedFrame> frames;
    // 30 messages stay below the 64 that would bring a look by message count, so each look seen
    // here was caused by the 3000 samples.
    for (int i = 0; i < 30; ++i) {
        frames.push_back({Frame(17, UdpDatagram(RtpsMessageOfSamples(100)))});
    }
    auto pool = std::make_shared<boost::asio::thread_pool>(1);
    std::mutex mutex;
    std::vector<uint32_t> weights;
    std::weak_ptr<MessageQueueManager<RTPSMessage>> weak;
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(pool, [&]() {
        auto message = weak.lock()->Pop();
        std::lock_guard<std::mutex> lock(mutex);
        weights.push_back(message->samples);
    });
    weak = queue;
    auto processor = std::make_shared<PassiveEthernetPacketsProcessor>();
    processor->Init(Write("small_samples.pcap", frames).string(), queue, PassiveEthernetPacketsProcessor::RECORDING_FILE);
    std::vector<uint64_t> looks;
    // The callback notes how many samples were queued at each look and answers zero every time;
    // all 30 messages are expected to come through with the limit of 1024.
    processor->LimitBacklog(
        [&looks](uint64_t samplesQueued) {
            looks.push_back(samplesQueued);
            return size_t{0};
        },
        1024);
    // Called directly instead of through Run, so reading happens on this thread while the single
    // pool thread takes the messages.
    processor->Operation();
    pool->join();
    processor->Terminate();

    EXPECT_EQ(weights, std::vector<uint32_t>(30, 100));
    // A look once 256 samples were read since the last one: before the 3rd, 6th, ... message is queued.
    std::vector<uint64_t> expected;
    // Two messages make 200 samples, too few; the third brings the count to 300, past 256, while
    // 200 are queued. Counting then starts again, so the looks come at 200, 500 and so on up to
    // 2900, ten in all.
    for (uint64_t queued = 200; queued < 3000; queued += 300) {
        expected.push_back(queued);
    }
    EXPECT_EQ(looks, expected);
}

TEST(PassiveEthernetPacketsProcessorTest, UnknownAdapterFailsWithTheDetectedAdapters) {
    auto queue = std::make_shared<MessageQueueManager<RTPSMessage>>(std::make_shared<boost::asio::thread_pool>(1),
                                                                     []() {});
    PassiveEthernetPacketsProcessor processor;
    try {
        processor.Init("no-such-adapter0", queue, PassiveEthernetPacketsProcessor::NIC);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Init Interface name 'no-such-adapter0' was not found. List of detected NICs : ", 0), 0u)
            << text;
        // Expects the machine to list a loopback interface named lo, as Linux does.
        EXPECT_NE(text.find("lo - "), std::string::npos) << text;
        // Each adapter in the list is closed by this separator, the last one included.
        EXPECT_EQ(text.substr(text.size() - 3), " ; ");
    }
}

} // namespace
