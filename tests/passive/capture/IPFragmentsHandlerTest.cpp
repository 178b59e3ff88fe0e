// Reassembly of fragmented IPv4 datagrams: arrival orders, copies, overlaps, time-out and memory limits.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "passive/capture/IPFragmentsHandler.h"
#include "support/CapturedLog.h"
#include "support/capture/CaptureBytes.h"

namespace {

using Outcome = IPFragmentsHandler::Outcome;

// A 3000-byte UDP datagram as an Ethernet link cuts it: data at offsets 0, 1480 and 2960.
Bytes Datagram(uint8_t seed, size_t size = 3000) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), seed);
    return bytes;
}

std::vector<Bytes> Fragments(uint16_t id, const Bytes& datagram, std::array<uint8_t, 4> src = {10, 0, 0, 1}) {
    Ipv4Fields ip;
    ip.identification = id;
    ip.src = src;
    return FragmentFrames(ip, datagram, 1480);
}

struct OrderCase {
    const char* name;
    std::vector<int> arrival; // indexes into the three fragments
    std::vector<Outcome> outcomes;
};

class ArrivalOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(ArrivalOrderTest, DatagramIsHandedOutOnceWhenItsFragmentsCoverIt) {
    const OrderCase& c = GetParam();
    const Bytes datagram = Datagram(1);
    const std::vector<Bytes> frames = Fragments(0x4242, datagram);
    ASSERT_EQ(frames.size(), 3u);
    IPFragmentsHandler handler;
    std::shared_ptr<IPCompleteMessage> complete;
    for (size_t i = 0; i < c.arrival.size(); ++i) {
        EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[c.arrival[i]])), c.outcomes[i]) << "arrival " << i;
        auto result = handler.GetCompleteIPMessage();
        EXPECT_EQ(result != nullptr, c.outcomes[i] == Outcome::Completed) << "arrival " << i;
        if (result) {
            complete = result;
        }
    }
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(*complete->payload, datagram);
    EXPECT_EQ(complete->ip_header->fragment_offset, 2960) << "the headers are those of the datagram's last fragment";
    EXPECT_EQ(complete->ip_header->more_fragments_flag, 0);
    EXPECT_EQ(handler.HeldDatagrams(), 0u);
    EXPECT_EQ(handler.HeldBytes(), 0u);
    EXPECT_EQ(handler.GetCompleteIPMessage(), nullptr) << "handed out once";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ArrivalOrderTest,
    testing::Values(OrderCase{"InOrder", {0, 1, 2}, {Outcome::Held, Outcome::Held, Outcome::Completed}},
                    OrderCase{"SecondFirst", {1, 0, 2}, {Outcome::Held, Outcome::Held, Outcome::Completed}},
                    OrderCase{"LastFirst", {2, 0, 1}, {Outcome::Held, Outcome::Held, Outcome::Completed}},
                    OrderCase{"LastBeforeTheMissingMiddle", {0, 2, 1}, {Outcome::Held, Outcome::Held, Outcome::Completed}},
                    OrderCase{"FirstFragmentTwice",
                              {0, 0, 1, 2},
                              {Outcome::Held, Outcome::Duplicate, Outcome::Held, Outcome::Completed}},
                    OrderCase{"LastFragmentTwiceBeforeTheRest",
                              {2, 2, 1, 0},
                              {Outcome::Held, Outcome::Duplicate, Outcome::Held, Outcome::Completed}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(IPFragmentsHandlerTest, InterleavedDatagramsBothComplete) {
    const Bytes a = Datagram(1), b = Datagram(100);
    const auto fa = Fragments(1, a), fb = Fragments(2, b);
    IPFragmentsHandler handler;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(handler.AddFragment(FragmentRecord(fa[i])), Outcome::Held);
        EXPECT_EQ(handler.AddFragment(FragmentRecord(fb[i])), Outcome::Held);
    }
    EXPECT_EQ(handler.HeldDatagrams(), 2u);
    ASSERT_EQ(handler.AddFragment(FragmentRecord(fb[2])), Outcome::Completed);
    EXPECT_EQ(*handler.GetCompleteIPMessage()->payload, b);
    ASSERT_EQ(handler.AddFragment(FragmentRecord(fa[2])), Outcome::Completed);
    EXPECT_EQ(*handler.GetCompleteIPMessage()->payload, a);
}

TEST(IPFragmentsHandlerTest, SameIdentificationFromTwoSourcesIsNotMixed) {
    const Bytes a = Datagram(1), b = Datagram(100);
    const auto fa = Fragments(7, a, {10, 0, 0, 1}), fb = Fragments(7, b, {10, 0, 0, 9});
    IPFragmentsHandler handler;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fa[0])), Outcome::Held);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fb[0])), Outcome::Held);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fb[1])), Outcome::Held);
    ASSERT_EQ(handler.AddFragment(FragmentRecord(fb[2])), Outcome::Completed);
    EXPECT_EQ(*handler.GetCompleteIPMessage()->payload, b);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fa[1])), Outcome::Held);
    ASSERT_EQ(handler.AddFragment(FragmentRecord(fa[2])), Outcome::Completed);
    EXPECT_EQ(*handler.GetCompleteIPMessage()->payload, a);
}

// Fragments that contradict each other: the datagram cannot be trusted and is dropped whole.
struct InconsistentCase {
    const char* name;
    uint16_t offset;
    size_t length;
    bool moreFragments;
};

class InconsistentFragmentTest : public testing::TestWithParam<InconsistentCase> {};

TEST_P(InconsistentFragmentTest, DropsTheDatagram) {
    const InconsistentCase& c = GetParam();
    const auto frames = Fragments(9, Datagram(1));
    IPFragmentsHandler handler;
    ASSERT_EQ(handler.AddFragment(FragmentRecord(frames[0])), Outcome::Held); // 0..1480
    ASSERT_EQ(handler.AddFragment(FragmentRecord(frames[2])), Outcome::Held); // 2960..3000, the end
    Ipv4Fields ip;
    ip.identification = 9;
    ip.fragmentOffset = c.offset;
    ip.moreFragments = c.moreFragments;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(EthernetFrame(ip, Bytes(c.length, 0xee)))), Outcome::Inconsistent);
    EXPECT_EQ(handler.HeldDatagrams(), 0u);
    EXPECT_EQ(handler.HeldBytes(), 0u);
    EXPECT_EQ(handler.Statistics().inconsistentDatagrams, 1u);
    // The missing middle fragment now starts a datagram of its own, which cannot complete.
    EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[1])), Outcome::Held);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InconsistentFragmentTest,
    testing::Values(InconsistentCase{"OverlapsThePrevious", 1000, 480, true},
                    InconsistentCase{"SameOffsetOtherLength", 0, 1000, true},
                    InconsistentCase{"OverlapsTheNext", 1480, 1488, true},
                    InconsistentCase{"EndsBeyondTheLastFragment", 3000, 8, true},
                    InconsistentCase{"SecondLastFragment", 1480, 8, false}),
    [](const testing::TestParamInfo<InconsistentCase>& info) { return std::string(info.param.name); });

TEST(IPFragmentsHandlerTest, LastFragmentShorterThanHeldDataIsInconsistent) {
    const auto frames = Fragments(9, Datagram(1));
    IPFragmentsHandler handler;
    ASSERT_EQ(handler.AddFragment(FragmentRecord(frames[1])), Outcome::Held); // 1480..2960
    Ipv4Fields ip;
    ip.identification = 9;
    ip.fragmentOffset = 0;
    ip.moreFragments = false;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(EthernetFrame(ip, Bytes(1000, 1)))), Outcome::Inconsistent);
    EXPECT_EQ(handler.HeldDatagrams(), 0u);
}

TEST(IPFragmentsHandlerTest, FragmentBeyondTheLargestDatagramOrWithoutDataIsMalformed) {
    IPFragmentsHandler handler;
    Ipv4Fields ip;
    ip.moreFragments = true;
    ip.fragmentOffset = 65528;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(EthernetFrame(ip, Bytes(16, 1)))), Outcome::Malformed);
    ip.fragmentOffset = 8;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(EthernetFrame(ip, Bytes{}))), Outcome::Malformed);
    EXPECT_EQ(handler.HeldDatagrams(), 0u);
    EXPECT_EQ(handler.Statistics().malformedFragments, 2u);
}

TEST(IPFragmentsHandlerTest, IncompleteDatagramTimesOutByCaptureTime) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    const auto late = Fragments(5, Datagram(1));
    IPFragmentsHandler handler;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(late[0], 1000)), Outcome::Held);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(late[1], 1030)), Outcome::Held); // 30 s: still within the time-out
    EXPECT_EQ(handler.HeldDatagrams(), 1u);
    // 31 s after its first fragment: the datagram is dropped before the new fragment is taken.
    EXPECT_EQ(handler.AddFragment(FragmentRecord(late[2], 1031)), Outcome::Held);
    EXPECT_EQ(handler.Statistics().datagramsTimedOut, 1u);
    EXPECT_EQ(handler.HeldDatagrams(), 1u);
    EXPECT_EQ(handler.HeldBytes(), 40u);
    EXPECT_EQ(log.Count("warning", "Cannot construct IP fragments under ID5 from IP 10.0.0.1. Received the last "
                                   "fragment before all others or one of the fragments were dropped. Verify proper "
                                   "Tap / PortMirror configuration"),
              1u);
}

TEST(IPFragmentsHandlerTest, HeldBytesStayWithinTheLimitByEvictingTheOldestDatagram) {
    IPFragmentsHandler::Limits limits;
    limits.maxHeldBytes = 4000;
    IPFragmentsHandler handler(limits);
    const Bytes a = Datagram(1), b = Datagram(2);
    const auto fa = Fragments(1, a), fb = Fragments(2, b);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fa[0])), Outcome::Held);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fa[1])), Outcome::Held);
    EXPECT_EQ(handler.HeldBytes(), 2960u);
    // 4440 bytes would be held: the oldest datagram goes
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fb[0])), Outcome::Held);
    EXPECT_EQ(handler.Statistics().datagramsEvicted, 1u);
    EXPECT_LE(handler.HeldBytes(), 4000u);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fb[1])), Outcome::Held);
    ASSERT_EQ(handler.AddFragment(FragmentRecord(fb[2])), Outcome::Completed);
    EXPECT_EQ(*handler.GetCompleteIPMessage()->payload, b);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(fa[2])), Outcome::Held) << "the evicted datagram's data is gone";
}

TEST(IPFragmentsHandlerTest, DatagramCountStaysWithinTheLimit) {
    IPFragmentsHandler::Limits limits;
    limits.maxDatagrams = 2;
    IPFragmentsHandler handler(limits);
    for (uint16_t id = 1; id <= 5; ++id) {
        EXPECT_EQ(handler.AddFragment(FragmentRecord(Fragments(id, Datagram(1))[0])), Outcome::Held) << id;
        EXPECT_LE(handler.HeldDatagrams(), 2u);
    }
    EXPECT_EQ(handler.Statistics().datagramsEvicted, 3u);
}

TEST(IPFragmentsHandlerTest, StrayCopyOfALastFragmentAfterCompletionWaitsAndTimesOut) {
    const auto frames = Fragments(3, Datagram(1));
    IPFragmentsHandler handler;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[i], 100)),
                  i + 1 < frames.size() ? Outcome::Held : Outcome::Completed) << i;
    }
    ASSERT_NE(handler.GetCompleteIPMessage(), nullptr);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[2], 101)), Outcome::Held) << "a new datagram, never complete";
    EXPECT_EQ(handler.GetCompleteIPMessage(), nullptr);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(Fragments(4, Datagram(1))[0], 200)), Outcome::Held);
    EXPECT_EQ(handler.Statistics().datagramsTimedOut, 1u);
    EXPECT_EQ(handler.HeldDatagrams(), 1u);
}

TEST(IPFragmentsHandlerTest, RestartForgetsEverything) {
    IPFragmentsHandler handler;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(Fragments(1, Datagram(1))[0])), Outcome::Held);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(Fragments(2, Datagram(1))[1])), Outcome::Held);
    handler.Restart();
    EXPECT_EQ(handler.HeldDatagrams(), 0u);
    EXPECT_EQ(handler.HeldBytes(), 0u);
}

TEST(IPFragmentsHandlerTest, DuplicateIsLoggedAndTheFirstCopyKept) {
    SKIP_UNLESS_LOGGED(Zendrix::warning);
    CapturedLog log;
    const Bytes datagram = Datagram(1);
    const auto frames = Fragments(0x77, datagram);
    IPFragmentsHandler handler;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[0])), Outcome::Held);
    Bytes changedCopy = frames[0];
    changedCopy.back() ^= 0xff;
    EXPECT_EQ(handler.AddFragment(FragmentRecord(changedCopy)), Outcome::Duplicate);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[1])), Outcome::Held);
    ASSERT_EQ(handler.AddFragment(FragmentRecord(frames[2])), Outcome::Completed);
    EXPECT_EQ(*handler.GetCompleteIPMessage()->payload, datagram);
    EXPECT_EQ(log.Count("warning", "received a duplicate IP fragment with ID 119. Verify proper Tap / PortMirror "
                                   "configuration"),
              1u);
}


// Many small fragments: the data is tiny, the records around it are not, and the memory bound counts both.
TEST(IPFragmentsHandlerTest, MemoryBoundCountsTheBookkeepingOfEveryFragment) {
    IPFragmentsHandler::Limits limits;
    limits.maxHeldMemory = 20000;
    IPFragmentsHandler handler(limits);
    for (uint16_t id = 1; id <= 10; ++id) {
        Ipv4Fields ip;
        ip.identification = id;
        const std::vector<Bytes> frames = FragmentFrames(ip, Datagram(1, 800), 8);
        for (size_t i = 0; i + 1 < frames.size(); ++i) { // never the last: every datagram stays incomplete
            // A datagram that outgrows the bound alone is dropped whole; older ones are evicted first.
            const Outcome outcome = handler.AddFragment(FragmentRecord(frames[i]));
            ASSERT_TRUE(outcome == Outcome::Held || outcome == Outcome::TooLarge)
                << "datagram " << id << " fragment " << i;
            ASSERT_LE(handler.HeldMemory(), limits.maxHeldMemory) << "datagram " << id << " fragment " << i;
        }
    }
    EXPECT_GT(handler.Statistics().datagramsEvicted, 0u);
    EXPECT_LT(handler.HeldBytes(), 800u) << "far below the data bound, the memory bound is what evicted";
    const size_t fragments = handler.HeldBytes() / 8;
    EXPECT_EQ(handler.HeldMemory(), handler.HeldBytes() + fragments * IPFragmentsHandler::FRAGMENT_OVERHEAD +
                                        handler.HeldDatagrams() * IPFragmentsHandler::DATAGRAM_OVERHEAD);
    handler.Restart();
    EXPECT_EQ(handler.HeldMemory(), 0u);
}

TEST(IPFragmentsHandlerTest, CopyOfAFragmentAtTheBoundEvictsNothing) {
    const struct {
        const char* name;
        IPFragmentsHandler::Limits limits;
    } rows[] = {
        {"data bound reached", {2960, 1024, 16 * 1024 * 1024}},
        {"memory bound reached",
         {8 * 1024 * 1024, 1024,
          2 * (1480 + IPFragmentsHandler::FRAGMENT_OVERHEAD + IPFragmentsHandler::DATAGRAM_OVERHEAD)}},
        {"datagram count reached", {8 * 1024 * 1024, 2, 16 * 1024 * 1024}},
    };
    for (const auto& row : rows) {
        IPFragmentsHandler handler(row.limits);
        const auto a = Fragments(1, Datagram(1)), b = Fragments(2, Datagram(2));
        EXPECT_EQ(handler.AddFragment(FragmentRecord(a[0])), Outcome::Held) << row.name;
        EXPECT_EQ(handler.AddFragment(FragmentRecord(b[0])), Outcome::Held) << row.name;
        EXPECT_EQ(handler.AddFragment(FragmentRecord(b[0])), Outcome::Duplicate) << row.name;
        EXPECT_EQ(handler.Statistics().datagramsEvicted, 0u) << row.name;
        EXPECT_EQ(handler.HeldDatagrams(), 2u) << row.name;
    }
}

TEST(IPFragmentsHandlerTest, DatagramThatAloneExceedsTheMemoryBoundIsDropped) {
    IPFragmentsHandler::Limits limits;
    limits.maxHeldMemory = 3000;
    IPFragmentsHandler handler(limits);
    Ipv4Fields ip;
    ip.identification = 9;
    const std::vector<Bytes> frames = FragmentFrames(ip, Datagram(1, 80), 8);
    // 256 for the datagram and 520 for each fragment of 8 bytes: the sixth would take 3376 bytes.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[i])), Outcome::Held) << i;
    }
    EXPECT_EQ(handler.HeldMemory(), 2856u);
    EXPECT_EQ(handler.AddFragment(FragmentRecord(frames[5])), Outcome::TooLarge);
    EXPECT_EQ(handler.HeldDatagrams(), 0u);
    EXPECT_EQ(handler.HeldMemory(), 0u);
    EXPECT_EQ(handler.Statistics().datagramsEvicted, 1u);
}

} // namespace
