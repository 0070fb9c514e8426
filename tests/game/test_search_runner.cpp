// SPDX-License-Identifier: MIT
// The worker a search runs on: it runs off the caller's thread, ends when cancelled, never
// outlives its owner, and its finished hook is the only call that comes back.
#include "search_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A job that reports when it has begun and then runs until it is cancelled.
struct UntilCancelled
{
    std::mutex lock;
    std::condition_variable changed;
    bool begun = false;
    bool ended = false;
    std::vector<std::string> *order = nullptr;
    std::string name;

    SearchRunner::Job job()
    {
        return [this](const std::atomic<bool> &cancel) {
            {
                const std::lock_guard guard(lock);
                begun = true;
                if (order)
                    order->push_back(name + " begins");
            }
            changed.notify_all();
            while (!cancel.load())
                std::this_thread::yield();
            const std::lock_guard guard(lock);
            ended = true;
            if (order)
                order->push_back(name + " ends");
        };
    }
    void awaitBegun()
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return begun; });
    }
};

TEST(SearchRunner, RunsTheJobOnAnotherThreadThenTheHookThere)
{
    SearchRunner runner;
    const auto caller = std::this_thread::get_id();
    std::thread::id jobThread;
    std::thread::id hookThread;
    int result = 0;
    bool resultSeenByHook = false;
    runner.setFinishedHook([&] {
        hookThread = std::this_thread::get_id();
        resultSeenByHook = result == 42;
    });
    EXPECT_TRUE(runner.finished()) << "nothing started yet";
    runner.start([&](const std::atomic<bool> &) {
        jobThread = std::this_thread::get_id();
        result = 42;
    });
    runner.wait();
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(result, 42);
    EXPECT_NE(jobThread, caller);
    EXPECT_EQ(hookThread, jobThread) << "the hook runs on the worker";
    EXPECT_TRUE(resultSeenByHook) << "the hook comes after the job";
}

TEST(SearchRunner, CancelEndsARunningJobAndTheHookStillRuns)
{
    SearchRunner runner;
    std::atomic<int> hooks {0};
    runner.setFinishedHook([&] { ++hooks; });
    UntilCancelled job;
    runner.start(job.job());
    job.awaitBegun();
    EXPECT_FALSE(runner.finished());
    runner.cancel();
    EXPECT_TRUE(runner.cancelled());
    runner.wait();
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(hooks.load(), 1);
}

TEST(SearchRunner, AStartFirstStopsTheJobStillRunning)
{
    SearchRunner runner;
    std::vector<std::string> order;
    UntilCancelled first;
    first.order = &order;
    first.name = "first";
    runner.start(first.job());
    first.awaitBegun();
    runner.start([&order](const std::atomic<bool> &cancel) {
        order.push_back(cancel.load() ? "second cancelled" : "second begins");
    });
    runner.wait();
    EXPECT_EQ(order, (std::vector<std::string> {"first begins", "first ends", "second begins"}))
        << "the new job starts uncancelled, after the old one has ended";
}

TEST(SearchRunner, NeverOutlivesItsOwner)
{
    // The job keeps running until it is told; a runner that did not cancel and join in its
    // destructor would hang here, end the program (a joinable thread) or leave the job
    // writing into state that is gone.
    UntilCancelled job;
    std::atomic<int> hooks {0};
    {
        SearchRunner runner;
        runner.setFinishedHook([&] { ++hooks; });
        runner.start(job.job());
        job.awaitBegun();
    }
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(hooks.load(), 1);
}

TEST(SearchRunner, AReplacedHookIsNeverCalled)
{
    SearchRunner runner;
    std::atomic<int> oldHooks {0};
    std::atomic<int> newHooks {0};
    runner.setFinishedHook([&] { ++oldHooks; });
    UntilCancelled job;
    runner.start(job.job());
    job.awaitBegun();
    runner.setFinishedHook([&] { ++newHooks; });
    runner.stop();
    EXPECT_EQ(oldHooks.load(), 0);
    EXPECT_EQ(newHooks.load(), 1);
    runner.setFinishedHook({});
    runner.start([](const std::atomic<bool> &) {});
    runner.wait();
    EXPECT_EQ(newHooks.load(), 1) << "an empty hook calls nothing";
}

TEST(SearchRunner, AJobThatThrowsStillFinishes)
{
    SearchRunner runner;
    std::atomic<int> hooks {0};
    runner.setFinishedHook([&] { ++hooks; });
    runner.start([](const std::atomic<bool> &) { throw std::runtime_error("no memory"); });
    runner.wait();
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(hooks.load(), 1);
}

} // namespace
