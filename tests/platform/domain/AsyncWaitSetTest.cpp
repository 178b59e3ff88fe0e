// Dispatching semantics of the asynchronous wait-set, driven by notifying conditions directly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/domain/AsyncWaitSet.h"
#include "support/AddressSpaceLimit.h"

namespace platform {
namespace {

constexpr auto PATIENCE = std::chrono::seconds(10); // bound of every wait; the events come much sooner

// A flag that one thread raises and another waits for, with a bounded wait.
class Gate {
public:
    // The flag stays raised, so it does not matter whether the waiter arrives before or after this
    // call.
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns false when PATIENCE runs out, so a missed event can be asserted on instead of
    // hanging the test. The predicate is tested before sleeping, which lets a caller through at
    // once when the gate is already open.
    bool WaitOpen() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PATIENCE, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Counts handler runs and the most that ran at once.
class RunCounter {
public:
    // The peak is taken on entry, under the same lock as the increment, so two overlapping
    // handlers are recorded as 2 however briefly they overlap.
    void Enter() {
        std::lock_guard lock(m_mutex);
        ++m_running;
        m_mostAtOnce = std::max(m_mostAtOnce, m_running);
    }
    // A run counts once it leaves, not when it enters: WaitRuns(1) returning true means one
    // handler has got through this call, though it may still have code to execute after it.
    void Leave() {
        std::lock_guard lock(m_mutex);
        --m_running;
        ++m_runs;
        m_changed.notify_all();
    }
    // Waits for at least this many runs. Tests that need an exact count compare Runs() separately.
    bool WaitRuns(int runs) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, PATIENCE, [&] { return m_runs >= runs; });
    }
    int Runs() {
        std::lock_guard lock(m_mutex);
        return m_runs;
    }
    int MostAtOnce() {
        std::lock_guard lock(m_mutex);
        return m_mostAtOnce;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_running = 0;
    int m_mostAtOnce = 0;
    int m_runs = 0;
};

// The handlers passed in capture locals of the test by reference, so those locals must outlive the
// last possible run; the tests call Stop before they go out of scope.
StatusConditionPtr DataAvailableCondition(StatusCondition::Handler handler) {
    auto condition = std::make_shared<StatusCondition>();
    condition->SetEnabledStatuses(DATA_AVAILABLE_STATUS);
    condition->SetHandler(std::move(handler));
    return condition;
}

TEST(AsyncWaitSetTest, HandlerRunsOnAThreadNamedAfterThePrefix) {
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "TopicDissectorWorker", .level = 4});
    Gate ran;
    std::string name;
    const auto condition = DataAvailableCondition([&] {
        name = AsyncWaitSet::CurrentThreadName();
        ran.Open();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    // The handler writes the name before opening the gate, and the test reads it after passing the
    // gate, so the gate's mutex orders the two accesses to the plain string.
    ASSERT_TRUE(ran.WaitOpen());
    waitSet.Stop();
    EXPECT_EQ(name, "TopicDissectorWorker");
    // The test's own thread is not a worker of the wait-set, so it has no such name.
    EXPECT_EQ(AsyncWaitSet::CurrentThreadName(), "");
}

TEST(AsyncWaitSetTest, StatusThatIsNotEnabledTriggersOnlyOnceEnabled) {
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "W", .level = 0});
    RunCounter counter;
    const auto condition = DataAvailableCondition([&] { counter.Enter(); counter.Leave(); });
    // Clears the mask that the helper has set, so the Notify below hits a disabled status and must
    // be held back, not lost.
    condition->SetEnabledStatuses(0);
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    EXPECT_EQ(counter.Runs(), 0);
    // Data that arrived before the status was enabled is still there to take.
    condition->SetEnabledStatuses(DATA_AVAILABLE_STATUS);
    EXPECT_TRUE(counter.WaitRuns(1));
    waitSet.Stop();
}

TEST(AsyncWaitSetTest, TriggerWhileLockedRunsAgainAfterTheRunWithoutOverlap) {
    // Three workers leave two idle while the first run blocks; with a single thread, runs could
    // not overlap and the check on MostAtOnce would prove nothing.
    AsyncWaitSet waitSet({.threadPoolSize = 3, .threadNamePrefix = "W", .level = 0});
    RunCounter counter;
    Gate firstEntered;
    Gate release;
    std::atomic<int> entries{0};
    const auto condition = DataAvailableCondition([&] {
        counter.Enter();
        // The post-increment yields 0 for the first run alone, so that one blocks until released
        // while later runs pass straight through.
        if (entries++ == 0) {
            firstEntered.Open();
            release.WaitOpen();
        }
        counter.Leave();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    ASSERT_TRUE(firstEntered.WaitOpen());
    condition->Notify(DATA_AVAILABLE_STATUS); // remembered while locked
    release.Open();
    ASSERT_TRUE(counter.WaitRuns(2));
    waitSet.Stop();
    EXPECT_EQ(counter.MostAtOnce(), 1);
}

TEST(AsyncWaitSetTest, UnlockLetsASecondWorkerRunTheSameHandler) {
    AsyncWaitSet waitSet({.threadPoolSize = 2, .threadNamePrefix = "W", .level = 0});
    RunCounter counter;
    Gate bothInside;
    std::atomic<int> inside{0};
    // Declared before it is assigned because the handler captures this variable by reference and
    // needs the finished pointer when it runs.
    StatusConditionPtr condition;
    condition = DataAvailableCondition([&] {
        // Unlocking comes first: while the condition stayed locked, the second run could not start
        // and this one would wait at the gate until the timeout.
        waitSet.UnlockCondition(condition);
        counter.Enter();
        if (++inside == 2) {
            bothInside.Open();
        }
        bothInside.WaitOpen();
        counter.Leave();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    condition->Notify(DATA_AVAILABLE_STATUS);
    // The second trigger may arrive before the first run unlocked; a third one after it makes the overlap certain.
    for (int i = 0; i < 100 && inside < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        condition->Notify(DATA_AVAILABLE_STATUS);
    }
    ASSERT_TRUE(bothInside.WaitOpen());
    waitSet.Stop();
    // Both runs stay between Enter and Leave until the gate opens, so the peak must reach 2, and
    // the pool of two threads allows no more.
    EXPECT_EQ(counter.MostAtOnce(), 2);
    condition->SetHandler(nullptr); // the handler refers to the condition
}

TEST(AsyncWaitSetTest, ThrowingHandlerDoesNotStopTheConditionNorTheWorker) {
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "W", .level = 0});
    RunCounter counter;
    const auto condition = DataAvailableCondition([&] {
        counter.Enter();
        counter.Leave();
        // Thrown after Leave, so the test may send its second trigger while the exception is still
        // on its way out of the first run. That trigger must be remembered, and the single worker
        // must survive to serve it.
        throw std::runtime_error("handler failure");
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    ASSERT_TRUE(counter.WaitRuns(1));
    condition->Notify(DATA_AVAILABLE_STATUS);
    EXPECT_TRUE(counter.WaitRuns(2));
    waitSet.Stop();
}

TEST(AsyncWaitSetTest, DetachWaitsForTheRunningHandlerAndNoRunStartsAfterIt) {
    AsyncWaitSet waitSet({.threadPoolSize = 2, .threadNamePrefix = "W", .level = 0});
    RunCounter counter;
    Gate entered;
    std::atomic<bool> finished{false};
    const auto condition = DataAvailableCondition([&] {
        counter.Enter();
        entered.Open();
        // Keeps the handler busy while the test thread detaches. The flag is set after the sleep,
        // so it reads true right after DetachCondition if that call waited for the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        counter.Leave();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    ASSERT_TRUE(entered.WaitOpen());
    waitSet.DetachCondition(condition);
    EXPECT_TRUE(finished);
    condition->Notify(DATA_AVAILABLE_STATUS);
    waitSet.Stop();
    EXPECT_EQ(counter.Runs(), 1);
}

TEST(AsyncWaitSetTest, HandlerMayDetachItsOwnCondition) {
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "W", .level = 0});
    Gate detached;
    StatusConditionPtr condition;
    condition = DataAvailableCondition([&] {
        // Called from inside the run it would normally wait for. Waiting here would block the
        // single worker on itself, and the gate would stay shut.
        waitSet.DetachCondition(condition);
        detached.Open();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    EXPECT_TRUE(detached.WaitOpen());
    waitSet.Stop();
    condition->SetHandler(nullptr);
}

TEST(AsyncWaitSetTest, TriggersBeforeStartOrAttachAreDispatchedOnceRunning) {
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "W", .level = 0});
    RunCounter counter;
    const auto condition = DataAvailableCondition([&] { counter.Enter(); counter.Leave(); });
    // The first trigger comes before attaching and the second before starting, so neither finds a
    // worker to wake at that moment.
    condition->Notify(DATA_AVAILABLE_STATUS);
    waitSet.AttachCondition(condition);
    condition->Notify(DATA_AVAILABLE_STATUS);
    waitSet.Start();
    EXPECT_TRUE(counter.WaitRuns(1));
    waitSet.Stop();
    EXPECT_EQ(counter.Runs(), 1); // both triggers wake one run: the handler takes everything there is
}

TEST(AsyncWaitSetTest, StopWaitsForRunningHandlersAndRestartResumes) {
    AsyncWaitSet waitSet({.threadPoolSize = 1, .threadNamePrefix = "W", .level = 0});
    RunCounter counter;
    Gate entered;
    std::atomic<bool> finished{false};
    const auto condition = DataAvailableCondition([&] {
        counter.Enter();
        entered.Open();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        counter.Leave();
    });
    waitSet.AttachCondition(condition);
    waitSet.Start();
    condition->Notify(DATA_AVAILABLE_STATUS);
    ASSERT_TRUE(entered.WaitOpen());
    waitSet.Stop();
    EXPECT_TRUE(finished);
    // Sent while no worker is running: the count must stay at 1 until the restart, which then
    // delivers this remembered trigger as run 2.
    condition->Notify(DATA_AVAILABLE_STATUS);
    EXPECT_EQ(counter.Runs(), 1);
    waitSet.Start();
    EXPECT_TRUE(counter.WaitRuns(2));
    waitSet.Stop();
}

TEST(AsyncWaitSetTest, RefusesAnEmptyThreadPool) {
    // The constructor itself throws, so no wait-set without workers can exist to be started.
    EXPECT_THROW(AsyncWaitSet({.threadPoolSize = 0, .threadNamePrefix = "W", .level = 0}), std::runtime_error);
}

TEST(AsyncWaitSetTest, ThreadsTheSystemRefusesFailStartInsteadOfHanging) {
    if (UnderAddressSanitizer()) {
        GTEST_SKIP() << "AddressSanitizer's shadow memory needs an unlimited address space; run the plain build";
    }
    // In this style the child process executes the test binary afresh up to the statement below,
    // rather than carrying on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The address space limit applies to the child alone. 256 MiB cannot hold the stacks of 1024
    // threads: at 8 MiB apiece, 32 would already fill it. The child must exit with 0 and print the
    // error text to match the pattern.
    EXPECT_EXIT(
        {
            alarm(60); // a hang ends the child with SIGALRM
            const std::string refused = LimitAddressSpace(size_t{256} << 20);
            if (!refused.empty()) {
                // Exit code 2 keeps a limit that could not be set apart from a wait-set that
                // misbehaved.
                std::fprintf(stderr, "%s\n", refused.c_str());
                std::_Exit(2);
            }
            std::string outcome = "all threads started";
            {
                AsyncWaitSet waitSet({.threadPoolSize = 1024, .threadNamePrefix = "Refused", .level = 0});
                try {
                    // If nothing is thrown, the outcome keeps its initial text and the pattern
                    // fails to match. The inner scope destroys this wait-set before the small one
                    // starts, so its threads no longer take up address space.
                    waitSet.Start();
                } catch (const std::runtime_error& error) {
                    outcome = error.what();
                }
            }
            // The wait-set stays usable with what the system grants.
            AsyncWaitSet small({.threadPoolSize = 2, .threadNamePrefix = "Small", .level = 0});
            small.Start();
            small.Stop();
            std::fprintf(stderr, "%s\n", outcome.c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "Cannot start the wait-set Refused: the system refused thread [0-9]+ of 1024");
}

} // namespace
} // namespace platform
