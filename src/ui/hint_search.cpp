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
    const quint64 search = mSearch;
    mRunner.start([this, grid, side, search, chooser = mChooser](const std::atomic<bool> &stop) {
        const std::int16_t cell = chooser(grid, side, stop);
        if (stop.load())
            return;
        // The runner is joined before this object goes, so `this` is there to post to; a
        // posted call still waiting goes with the object.
        QMetaObject::invokeMethod(
            this,
            [this, search, cell] {
                if (search == mSearch && !mRunner.cancelled())
                    emit found(cell);
            },
            Qt::QueuedConnection);
    });
}

void HintSearch::cancel()
{
    ++mSearch;
    mRunner.stop();
}
