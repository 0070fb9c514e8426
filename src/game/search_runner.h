// SPDX-License-Identifier: MIT
// One search at a time on a worker thread of its own, so the window keeps answering while the
// computer thinks. The owner cancels and joins it whenever the position it was meant for goes
// away (a Stop, a new game, another level, the window closing), and always before it dies.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class SearchRunner
{
public:
    // Runs on the worker thread. Once `cancel` is true it should return soon; what it leaves
    // behind (its result) is its own business.
    using Job = std::function<void(const std::atomic<bool> &cancel)>;

    SearchRunner() = default;
    ~SearchRunner() { stop(); }
    SearchRunner(const SearchRunner &) = delete;
    SearchRunner &operator=(const SearchRunner &) = delete;

    // Runs `job` on a new worker thread; a job still running is stopped first.
    void start(Job job);
    // Asks the running job to end soon; it still ends as a job does, and the hook runs.
    void cancel() { mCancel.store(true); }
    // Cancels and joins: afterwards no job runs and no hook is running or will run.
    void stop();
    // Blocks until the job started last has ended (joins it).
    void wait();
    // Whether the job started last has ended (its results may be read once wait() returns).
    bool finished() const { return mFinished.load(std::memory_order_acquire); }
    bool cancelled() const { return mCancel.load(); }

    // Runs on the worker thread after each job has ended, under a lock that setFinishedHook
    // also takes: once that call has returned, the old hook neither runs nor will. An event
    // loop waiting for the job posts itself a wake-up here.
    void setFinishedHook(std::function<void()> hook);

private:
    std::thread mWorker;
    std::atomic<bool> mCancel {false};
    std::atomic<bool> mFinished {true};
    std::mutex mHookLock;
    std::function<void()> mHook;
};
