// The work queue between two passive stages: one consumer run per appended item, items taken oldest first.
#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "passive/capture/MessageQueueManager.h"
#include "support/CapturedLog.h"

namespace {

struct Item {
    int value;
};

// A stage that pops one item per run, as every consumer of the pipeline does, and records what it took.
class RecordingConsumer {
public:
    void Operation() {
        std::shared_ptr<MessageQueueManager<Item>> queue = m_queue.lock();
        std::shared_ptr<Item> item = queue ? queue->Pop() : nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_runs;
        if (item) {
            m_taken.push_back(item->value);
        } else {
            ++m_emptyRuns;
        }
    }

    std::weak_ptr<MessageQueueManager<Item>> m_queue;
    std::mutex m_mutex;
    std::vector<int> m_taken;
    int m_runs = 0;
    int m_emptyRuns = 0;
};

struct Stage {
    explicit Stage(size_t threads) : pool(std::make_shared<boost::asio::thread_pool>(threads)) {
        queue = std::make_shared<MessageQueueManager<Item>>(pool, [c = consumer]() { c->Operation(); });
        consumer->m_queue = queue;
    }
    std::shared_ptr<RecordingConsumer> consumer = std::make_shared<RecordingConsumer>();
    std::shared_ptr<boost::asio::thread_pool> pool;
    std::shared_ptr<MessageQueueManager<Item>> queue;
};

TEST(MessageQueueManagerTest, EveryAppendedItemGetsExactlyOneRunAndIsTakenOnce) {
    Stage stage(4);
    constexpr int COUNT = 500;
    for (int i = 0; i < COUNT; ++i) {
        stage.queue->Enqueue(std::make_shared<Item>(Item{i}));
    }
    stage.pool->join();
    EXPECT_EQ(stage.consumer->m_runs, COUNT);
    EXPECT_EQ(stage.consumer->m_emptyRuns, 0);
    std::vector<int> taken = stage.consumer->m_taken;
    std::sort(taken.begin(), taken.end());
    for (int i = 0; i < COUNT; ++i) {
        ASSERT_EQ(taken[i], i);
    }
    EXPECT_TRUE(stage.queue->IsEmpty());
}

TEST(MessageQueueManagerTest, OneThreadPoolProcessesItemsInAppendOrder) {
    Stage stage(1);
    for (int i = 0; i < 200; ++i) {
        stage.queue->Enqueue(std::make_shared<Item>(Item{i}));
    }
    stage.pool->join();
    ASSERT_EQ(stage.consumer->m_taken.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(stage.consumer->m_taken[i], i);
    }
}

TEST(MessageQueueManagerTest, ProducersOnSeveralThreadsLoseNothing) {
    Stage stage(3);
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&stage, p]() {
            for (int i = 0; i < 100; ++i) {
                stage.queue->Enqueue(std::make_shared<Item>(Item{p * 1000 + i}));
            }
        });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    stage.pool->join();
    EXPECT_EQ(stage.consumer->m_runs, 400);
    EXPECT_EQ(stage.consumer->m_taken.size(), 400u);
}

// A run on the pool that enqueues and then goes on: a posted item starts on another thread meanwhile (discovery
// records are stored while the router goes on), a deferred one only once the enqueuing run returned, unless the
// enqueuing run does not allow it (a routing run that may go on for as long as a live capture lasts).
TEST(MessageQueueManagerTest, PostedRunsStartAtOnceAndDeferredOnesAfterTheEnqueuingRun) {
    using HandOff = MessageQueueManager<Item>::HandOff;
    struct Case {
        const char* name;
        HandOff handOff;
        bool mayDefer;
        bool startsDuringTheRun;
    };
    for (const Case& c : {Case{"post", HandOff::POST, true, true}, Case{"defer", HandOff::DEFER, true, false},
                          Case{"defer not allowed", HandOff::DEFER, false, true}}) {
        SCOPED_TRACE(c.name);
        auto pool = std::make_shared<boost::asio::thread_pool>(2);
        std::promise<void> started;
        std::future<void> start = started.get_future();
        auto queue = std::make_shared<MessageQueueManager<Item>>(
            pool, [&started] { started.set_value(); }, c.handOff);
        // A posted run is waited for as long as a loaded machine may need; a deferred one cannot start meanwhile.
        const std::chrono::milliseconds patience(c.startsDuringTheRun ? 10000 : 100);
        std::promise<bool> startedDuringTheRun;
        boost::asio::post(*pool, [&] {
            queue->Enqueue(std::make_shared<Item>(Item{1}), 0, c.mayDefer);
            startedDuringTheRun.set_value(start.wait_for(patience) == std::future_status::ready);
        });
        EXPECT_EQ(startedDuringTheRun.get_future().get(), c.startsDuringTheRun);
        pool->join();
        EXPECT_EQ(start.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
}

TEST(MessageQueueManagerTest, ItemsAppendedAfterThePoolStoppedStayQueuedAndTheirRunsNeverExecute) {
    Stage stage(2);
    stage.pool->stop();
    stage.pool->join();
    stage.queue->Enqueue(std::make_shared<Item>(Item{1}));
    stage.queue->Enqueue(std::make_shared<Item>(Item{2}));
    EXPECT_EQ(stage.queue->Size(), 2u);
    EXPECT_EQ(stage.consumer->m_runs, 0);
}

TEST(MessageQueueManagerTest, DestroyingTheQueueDiscardsItsItemsAndLateRunsFindNothing) {
    auto gate = std::make_shared<std::promise<void>>();
    auto pool = std::make_shared<boost::asio::thread_pool>(1);
    // Hold the only pool thread so that the posted runs wait behind it.
    boost::asio::post(*pool, [future = gate->get_future().share()]() { future.wait(); });
    auto consumer = std::make_shared<RecordingConsumer>();
    auto queue = std::make_shared<MessageQueueManager<Item>>(pool, [consumer]() { consumer->Operation(); });
    consumer->m_queue = queue;
    std::weak_ptr<Item> firstItem;
    {
        auto item = std::make_shared<Item>(Item{7});
        firstItem = item;
        queue->Enqueue(std::move(item));
    }
    queue->Enqueue(std::make_shared<Item>(Item{8}));
    queue.reset();
    EXPECT_TRUE(firstItem.expired()) << "the queue was the item's last owner";
    gate->set_value();
    pool->join();
    EXPECT_EQ(consumer->m_runs, 2);
    EXPECT_EQ(consumer->m_emptyRuns, 2);
}

TEST(MessageQueueManagerTest, ATaskThatThrowsIsLoggedAndThePoolGoesOn) {
    SKIP_UNLESS_LOGGED(Zendrix::error);
    CapturedLog log;
    auto pool = std::make_shared<boost::asio::thread_pool>(1);
    std::atomic<int> runs{0};
    auto queue = std::make_shared<MessageQueueManager<Item>>(pool, [&runs]() {
        if (++runs == 1) {
            throw std::runtime_error("first run fails");
        }
    });
    queue->Enqueue(std::make_shared<Item>(Item{1}));
    queue->Enqueue(std::make_shared<Item>(Item{2}));
    pool->join();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(log.Count("error", "Work queue task failed: first run fails"), 1u);
}

// Full() is what a live capture asks before it hands an item on; the bound counts items and the bytes declared for
// them until a run takes them.
TEST(MessageQueueManagerTest, FullComparesTheWaitingItemsAndTheirBytesWithTheBound) {
    using Bound = MessageQueueManager<Item>::Bound;
    struct Case {
        const char* name;
        Bound bound;
        size_t itemBytes;
        size_t itemsWhenFull; // 0: never full
    };
    const Case cases[] = {{"items", {3, 0}, 100, 3},
                          {"bytes", {0, 250}, 100, 3},
                          {"items first", {2, 1000}, 100, 2},
                          {"bytes first", {10, 150}, 100, 2},
                          {"no bound", {}, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = std::make_shared<boost::asio::thread_pool>(1);
        pool->stop(); // the items stay queued until popped here
        pool->join();
        MessageQueueManager<Item> queue(
            pool, [] {}, MessageQueueManager<Item>::HandOff::POST, c.bound);
        for (size_t i = 1; i <= 5; ++i) {
            queue.Enqueue(std::make_shared<Item>(Item{static_cast<int>(i)}), c.itemBytes);
            EXPECT_EQ(queue.Full(), c.itemsWhenFull != 0 && i >= c.itemsWhenFull) << i << " items";
        }
        while (queue.Pop()) {
        }
        EXPECT_FALSE(queue.Full()) << "a taken item no longer counts";
    }
}

TEST(MessageQueueManagerTest, EveryEnqueueAndPopIsLoggedAtTrace) {
    SKIP_UNLESS_LOGGED(Zendrix::trace);
    CapturedLog log;
    Stage stage(1);
    stage.pool->stop();
    stage.pool->join();
    stage.queue->Enqueue(std::make_shared<Item>(Item{1}));
    stage.queue->Pop();
    stage.queue->Pop();
    EXPECT_EQ(log.Count("trace", "Enqueue"), 1u);
    EXPECT_EQ(log.Count("trace", "Pop"), 2u);
}

} // namespace
