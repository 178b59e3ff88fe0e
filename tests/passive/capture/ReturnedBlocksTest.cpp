// Records whose memory goes back to the thread that made them: reuse, release on other threads, the making thread's
// end. Run under AddressSanitizer (scripts/sanitize.sh) these also show that no block is used after it is freed or
// leaked, and under ThreadSanitizer that the hand-over between threads is ordered.
#include "passive/capture/ReturningAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Record {
    explicit Record(int value) : text(64, static_cast<char>('a' + value % 26)), value(value) {}
    std::string text; // owns heap memory of its own, freed with the record as usual
    int value;
};

TEST(ReturnedBlocksTest, ReleasedRecordsMemoryIsHandedOutAgainByTheThreadThatMadeIt) {
    std::shared_ptr<Record> first = MakeReturnedRecord<Record>(1);
    const void* firstBlock = first.get();
    std::thread([record = std::move(first)]() mutable { record.reset(); }).join();

    const std::shared_ptr<Record> second = MakeReturnedRecord<Record>(2);
    EXPECT_EQ(static_cast<const void*>(second.get()), firstBlock);
    EXPECT_EQ(second->value, 2);
    EXPECT_EQ(second->text, std::string(64, 'c'));
    // A record still owned keeps its block.
    const std::shared_ptr<Record> third = MakeReturnedRecord<Record>(3);
    EXPECT_NE(third.get(), second.get());
}

TEST(ReturnedBlocksTest, ManyReleasingThreadsGiveBackEveryBlockIntact) {
    constexpr int ROUNDS = 200;
    constexpr int PER_ROUND = 64;
    constexpr int WORKERS = 4;
    std::set<const void*> blocks;
    for (int round = 0; round < ROUNDS; ++round) {
        std::vector<std::vector<std::shared_ptr<Record>>> batches(WORKERS);
        for (int i = 0; i < PER_ROUND; ++i) {
            std::shared_ptr<Record> record = MakeReturnedRecord<Record>(round * PER_ROUND + i);
            blocks.insert(record.get());
            batches[i % WORKERS].push_back(std::move(record));
        }
        std::atomic<int> wrong{0};
        std::vector<std::thread> workers;
        for (auto& batch : batches) {
            workers.emplace_back([&wrong, batch = std::move(batch)]() mutable {
                for (const auto& record : batch) {
                    if (record->text != std::string(64, static_cast<char>('a' + record->value % 26))) {
                        ++wrong;
                    }
                }
                batch.clear();
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        ASSERT_EQ(wrong.load(), 0) << "a record was overwritten while it was still owned";
    }
    // Never more blocks than records out at once: every released block came back.
    EXPECT_LE(blocks.size(), static_cast<size_t>(PER_ROUND));
}

TEST(ReturnedBlocksTest, RecordsOutlivingTheThreadThatMadeThemAreFreedWhenReleased) {
    std::vector<std::shared_ptr<Record>> records;
    std::weak_ptr<Record> watched;
    std::thread([&records, &watched]() {
        for (int i = 0; i < 100; ++i) {
            records.push_back(MakeReturnedRecord<Record>(i));
        }
        records.resize(50); // half are back in the thread's pool when it ends
        watched = records.front();
    }).join();
    EXPECT_EQ(records[49]->value, 49);

    // Released on several threads after their maker ended: freed, and the pool with the last one.
    std::vector<std::thread> releasers;
    for (int i = 0; i < 5; ++i) {
        std::vector<std::shared_ptr<Record>> part(records.begin() + i * 10, records.begin() + (i + 1) * 10);
        releasers.emplace_back([part = std::move(part)]() mutable { part.clear(); });
    }
    records.clear();
    for (std::thread& releaser : releasers) {
        releaser.join();
    }
    // A weak reference keeps the block until it goes, after the record.
    EXPECT_TRUE(watched.expired());
    watched.reset();
}

} // namespace
