// SPDX-License-Identifier: MIT
#include "search_runner.h"

#include <utility>

void SearchRunner::start(Job job)
{
    stop();
    mCancel.store(false);
    mFinished.store(false, std::memory_order_release);
    mWorker = std::thread([this, job = std::move(job)] {
        try {
            job(mCancel);
        } catch (...) {
            // A job that throws has no result; the caller checks what it got.
        }
        mFinished.store(true, std::memory_order_release);
        const std::lock_guard lock(mHookLock);
        if (mHook)
            mHook();
    });
}

void SearchRunner::stop()
{
    cancel();
    wait();
}

void SearchRunner::wait()
{
    if (mWorker.joinable())
        mWorker.join();
}

void SearchRunner::setFinishedHook(std::function<void()> hook)
{
    const std::lock_guard lock(mHookLock);
    mHook = std::move(hook);
}
