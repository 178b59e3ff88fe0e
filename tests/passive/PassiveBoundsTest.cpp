#include <gtest/gtest.h>

#include <string>
#include <vector>

// The bounded bookkeeping of the passive pipeline: delivered sequence numbers, once-written warnings, leases.
#include "passive/DeliveredSequenceWindow.h"
#include "passive/ParticipantLeases.h"
#include "passive/RepeatedWarnings.h"

namespace {

const RTPSGuidKey kWriter{1, 2, 3, 0x102};

TEST(DeliveredSequenceWindowTest, EachSequenceNumberOfAWriterIsDeliveredOnce) {
    constexpr uint64_t W = DeliveredSequenceWindow::WINDOW;
    const struct {
        std::string name;
        std::vector<uint64_t> arrivals;
        std::vector<bool> delivered;
    } cases[] = {
        {"in order", {1, 2, 3}, {true, true, true}},
        {"retransmitted", {1, 2, 1, 2, 3, 3}, {true, true, false, false, true, false}},
        {"out of order", {5, 3, 4, 3, 5}, {true, true, true, false, false}},
        {"at the window's edge", {W, 1, 1}, {true, true, false}},
        {"behind the window", {W + 1, 1, 1}, {true, true, true}},
        {"a jump clears the window", {1, 1 + W, 1 + 2 * W, 1 + W}, {true, true, true, true}},
        {"a jump within the window keeps it", {2, 2 + W - 1, 2, 3}, {true, true, false, true}},
    };
    for (const auto& row : cases) {
        DeliveredSequenceWindow window;
        uint64_t refused = 0;
        for (size_t i = 0; i < row.arrivals.size(); ++i) {
            EXPECT_EQ(window.FirstDelivery(kWriter, row.arrivals[i]), row.delivered[i]) << row.name << " #" << i;
            refused += row.delivered[i] ? 0 : 1;
        }
        EXPECT_EQ(window.Duplicates(), refused) << row.name;
    }
}

TEST(DeliveredSequenceWindowTest, WritersAreApartAndBounded) {
    DeliveredSequenceWindow window;
    EXPECT_TRUE(window.FirstDelivery(kWriter, 1));
    EXPECT_TRUE(window.FirstDelivery({1, 2, 3, 0x202}, 1)) << "another writer's number";
    for (uint32_t n = 0; n < DeliveredSequenceWindow::MAX_WRITERS; ++n) {
        window.FirstDelivery({9, 9, n, 0x102}, 1);
    }
    EXPECT_EQ(window.Writers(), DeliveredSequenceWindow::MAX_WRITERS);
    EXPECT_TRUE(window.FirstDelivery(kWriter, 1)) << "the writer followed longest was forgotten";
    EXPECT_FALSE(window.FirstDelivery({9, 9, DeliveredSequenceWindow::MAX_WRITERS - 1, 0x102}, 1));
    window.Clear();
    EXPECT_EQ(window.Writers(), 0u);
    EXPECT_TRUE(window.FirstDelivery({9, 9, 5, 0x102}, 1));
}

TEST(RepeatedWarningsTest, FirstOccurrencePerSubjectWithinTheBound) {
    RepeatedWarnings warnings;
    EXPECT_TRUE(warnings.First({272, 0, 0, 0}));
    EXPECT_FALSE(warnings.First({272, 0, 0, 0}));
    EXPECT_TRUE(warnings.First({273, 0, 0, 0}));
    for (uint32_t n = 0; n < 2 * RepeatedWarnings::MAX_SUBJECTS; ++n) {
        warnings.First({1000 + n, 0, 0, 0});
    }
    EXPECT_EQ(warnings.Subjects(), RepeatedWarnings::MAX_SUBJECTS);
    EXPECT_EQ(warnings.Suppressed(), 1u + RepeatedWarnings::MAX_SUBJECTS + 2u);
}

TEST(ParticipantLeasesTest, ExpireInDeadlineOrderAndRenewalsMoveTheDeadline) {
    ParticipantLeases leases;
    leases.Renew({1, 1, 1}, 100);
    leases.Renew({2, 2, 2}, 50);
    leases.Renew({3, 3, 3}, 100);
    leases.Renew({2, 2, 2}, 300); // announced again
    leases.Remove({3, 3, 3});
    EXPECT_TRUE(leases.Expire(100).empty()) << "a lease ending at 100 is not over at 100";
    EXPECT_EQ(leases.Expire(101), (std::vector<ParticipantLeases::Prefix>{{1, 1, 1}}));
    EXPECT_EQ(leases.Size(), 1u);
    EXPECT_EQ(leases.Expire(1000), (std::vector<ParticipantLeases::Prefix>{{2, 2, 2}}));
    EXPECT_EQ(leases.Size(), 0u);
}

} // namespace
