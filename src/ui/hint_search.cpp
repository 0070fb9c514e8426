// SPDX-License-Identifier: MIT
#include "hint_search.h"

#include <utility>

HintSearch::HintSearch(Chooser chooser, QObject *parent)
    : QObject(parent), mChooser(std::move(chooser))
{
}

HintSearch::~HintSearch()
{
    cancel();
}

void HintSearch::setChooser(Chooser chooser)
{
    cancel();
    mChooser = std::move(chooser);
}

void HintSearch::start(const Grid &grid, std::int16_t side)
{
    cancel();
    const quint64 search = ++mSearch;
    mCancel = std::make_shared<std::atomic<bool>>(false);
    mThread = std::thread([this, grid, side, search, chooser = mChooser, cancel = mCancel] {
        const std::int16_t cell = chooser(grid, side, *cancel);
        // Joined before this object goes, so `this` is still there to post to; the posted
        // call goes with the object if it is deleted first.
        QMetaObject::invokeMethod(
            this,
            [this, search, cell] {
                if (search != mSearch || mCancel->load())
                    return;
                mCancel->store(true); // done
                if (mThread.joinable())
                    mThread.join();
                emit found(cell);
            },
            Qt::QueuedConnection);
    });
}

void HintSearch::cancel()
{
    ++mSearch;
    mCancel->store(true);
    if (mThread.joinable())
        mThread.join();
}
