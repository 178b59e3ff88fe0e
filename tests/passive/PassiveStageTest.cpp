// The run every passive stage makes of one queued item: the item taken and processed, a run that finds nothing
// (only in shutdown) logged at the stage's level, an exception of the processing kept inside the run.
#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include <memory>
#include <stdexcept>
#include <string>

#include "passive/PassiveStage.h"
#include "support/CapturedLog.h"

namespace {

constexpr PassiveStage::Consumer kStage{"TestStage", "No message in TestQueue (in shutdown process)",
                                        Zendrix::debug};

struct Queued {
    Queued() : pool(std::make_shared<boost::asio::thread_pool>(1)) {
        // The posted runs take nothing, so the items stay for the run under test.
        queue = std::make_shared<MessageQueueManager<std::string>>(pool, [] {});
    }
    ~Queued() {
        queue.reset();
        pool->join();
    }
    std::shared_ptr<boost::asio::thread_pool> pool;
    std::shared_ptr<MessageQueueManager<std::string>> queue;
};

TEST(PassiveStageTest, OneRunTakesOneItemOrLogsWhyItCouldNot) {
    SKIP_UNLESS_LOGGED(Zendrix::debug);
    const struct {
        const char* name;
        bool item;       // an item is queued
        bool queueGone;  // the run refers to a queue that no longer exists
        bool throws;     // processing the item throws
        const char* severity;
        std::string line; // empty: nothing at debug or above
    } rows[] = {
        {"item", true, false, false, "", ""},
        {"empty queue", false, false, false, "debug", "OperationNo message in TestQueue (in shutdown process)"},
        {"queue gone", true, true, false, "debug", "OperationNo message in TestQueue (in shutdown process)"},
        {"processing throws", true, false, true, "error", "Exception in TestStage: cannot process one"},
    };
    for (const auto& row : rows) {
        Queued queued;
        if (row.item) {
            queued.queue->Enqueue(std::make_shared<std::string>("one"));
        }
        std::weak_ptr<MessageQueueManager<std::string>> reference = queued.queue;
        if (row.queueGone) {
            queued.queue.reset();
        }
        std::string processed;
        CapturedLog log;
        const std::shared_ptr<std::string> taken =
            PassiveStage::RunOneItem(kStage, reference, [&](const std::shared_ptr<std::string>& item) {
                if (row.throws) {
                    throw std::runtime_error("cannot process " + *item);
                }
                processed = *item;
            });
        const bool takes = row.item && !row.queueGone;
        EXPECT_EQ(taken != nullptr, takes) << row.name;
        EXPECT_EQ(processed, takes && !row.throws ? "one" : "") << row.name;
        size_t lines = 0;
        for (const auto& record : log.Records()) {
            lines += record.severity != "trace";
        }
        EXPECT_EQ(lines, row.line.empty() ? 0u : 1u) << row.name;
        if (!row.line.empty()) {
            EXPECT_EQ(log.Count(row.severity, row.line), 1u) << row.name;
        }
    }
}

TEST(PassiveStageTest, AStageOwningItsQueueRunsOnItDirectly) {
    Queued queued;
    queued.queue->Enqueue(std::make_shared<std::string>("first"));
    queued.queue->Enqueue(std::make_shared<std::string>("second"));
    std::string processed;
    for (int run = 0; run < 3; ++run) {
        PassiveStage::RunOneItem(kStage, *queued.queue,
                                 [&](const std::shared_ptr<std::string>& item) { processed += *item + " "; });
    }
    EXPECT_EQ(processed, "first second ");
}

} // namespace
