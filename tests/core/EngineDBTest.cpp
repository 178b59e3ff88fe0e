/*
 * Exercises two duties of the engine database: recording which events are registered, and queueing
 * dissected samples until they are taken. A registered bit counts at once for the direct check,
 * while the published view shows it only after PublishRegistration. Samples leave the queue in the
 * order they came, and destroying the database releases those still waiting.
 */
#include <gtest/gtest.h>

#include "core/DDSSample.h"
#include "core/EngineDB.h"
#include "support/dissection/SampleFixture.h"

namespace {

struct EventCase {
    std::vector<size_t> registeredBits;
    int32_t option;
    bool registered;
};

class CheckRegisteredEventTest : public testing::TestWithParam<EventCase> {};

// Only the highest set bit of an option counts: 48 is 32 + 16 and tests bit 5; 3 tests bit 1, so
// bit 0 alone does not satisfy it. Option 0 has no set bit and tests bit 0.
TEST_P(CheckRegisteredEventTest, TestsTheHighestBitOfTheOption) {
    EngineDB db(nullptr, {});
    for (size_t bit : GetParam().registeredBits) db.m_registeredEvents.set(bit);
    const auto option = static_cast<Zendrix::EngineListenerEventsOptions>(GetParam().option);
    EXPECT_EQ(db.CheckRegisteredEvent(option), GetParam().registered);

    EXPECT_FALSE(db.PublishedRegistration(option, false)) << "nothing is seen before it is published";
    db.PublishRegistration();
    EXPECT_EQ(db.PublishedRegistration(option, false), GetParam().registered);
    EXPECT_FALSE(db.PublishedRegistration(option, true)) << "no listener is bound";
}

INSTANTIATE_TEST_SUITE_P(Events, CheckRegisteredEventTest,
                         testing::Values(EventCase{{5}, 32, true}, EventCase{{5}, 4, false},
                                         EventCase{{0}, 0, true}, EventCase{{}, 0, false},
                                         EventCase{{1}, 3, true}, EventCase{{0}, 3, false},
                                         EventCase{{5}, 48, true}, EventCase{{0, 1, 2, 3, 4}, 32, false}));

TEST(EngineDBTest, QueueIsFirstInFirstOutAndReleasesItsSamplesWithTheDatabase) {
    auto db = std::make_unique<EngineDB>(nullptr, DissectedSampleSink{});
    auto first = test_dissection::Wrap(nullptr, nullptr);
    auto second = test_dissection::Wrap(nullptr, nullptr);
    db->QueueSample(first);
    db->QueueSample(second);
    EXPECT_EQ(db->TakeNextSample(), first);
    // The weak pointer does not own the sample, so once second is reset only the queue can keep it
    // alive.
    std::weak_ptr<DissectedSample> queued = second;
    second.reset();
    EXPECT_FALSE(queued.expired());
    db.reset();
    EXPECT_TRUE(queued.expired());
}

} // namespace
