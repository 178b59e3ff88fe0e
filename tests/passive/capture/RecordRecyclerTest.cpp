#include "passive/capture/RecordRecycler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(RecordRecyclerTest, RecordIsHandedOutAgainOnlyOnceEveryOtherOwnerLeftIt) {
    RecordRecycler<std::string, 2> recycler;
    std::shared_ptr<std::string> first = recycler.Take();
    *first = "still read by a worker";
    std::shared_ptr<std::string> second = recycler.Take();
    const std::string* secondAddress = second.get();
    second.reset();

    // Slot 0 is still owned: a new record takes the slot and the owner's record is left as it is.
    std::shared_ptr<std::string> third = recycler.Take();
    EXPECT_NE(third.get(), first.get());
    EXPECT_EQ(*first, "still read by a worker");
    // Slot 1 was released: its record comes back.
    EXPECT_EQ(recycler.Take().get(), secondAddress);

    // An alias keeps the record owned as much as the record itself does.
    const std::string* thirdAddress = third.get();
    const std::shared_ptr<char> alias(third, third->data());
    third.reset();
    EXPECT_NE(recycler.Take().get(), thirdAddress);
}

TEST(RecordRecyclerTest, RecordsReleasedOnOtherThreadsComeBackWithWhatTheyWroteVisible) {
    RecordRecycler<std::vector<int>, 4> recycler;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i) {
            std::shared_ptr<std::vector<int>> record = recycler.Take();
            record->assign(64, round);
            workers.emplace_back([record = std::move(record)]() mutable {
                for (int& value : *record) {
                    value = -value;
                }
                record.reset();
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        for (int i = 0; i < 4; ++i) {
            const std::shared_ptr<std::vector<int>> record = recycler.Take();
            ASSERT_EQ(record->size(), 64u);
            EXPECT_EQ(record->front(), -round) << "a recycled record must carry its last owner's writes";
        }
    }
}

} // namespace
