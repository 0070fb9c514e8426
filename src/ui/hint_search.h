// SPDX-License-Identifier: MIT
// The hint's search, on a thread of its own so the window never waits for it. A new search, a
// cancel or the end of its owner stops the one running; only the answer of the search still
// wanted is handed on, on the window's thread.
#pragma once

#include "board.h"
#include "search_runner.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>

class HintSearch final : public QObject
{
    Q_OBJECT

public:
    // The chooser runs on the worker thread: the cell it would play for `side` (0: none). It
    // must return soon once `cancel` is set.
    using Chooser = std::function<std::int16_t(
        const Grid &grid, std::int16_t side, const std::atomic<bool> &cancel)>;

    HintSearch(Chooser chooser, QObject *parent);
    // Cancels a running search and waits for its thread: it never outlives this object.
    ~HintSearch() override;

    void setChooser(Chooser chooser); // a seam for the tests
    void start(const Grid &grid, std::int16_t side);
    void cancel();
    bool running() const { return !mRunner.finished() && !mRunner.cancelled(); }

signals:
    void found(std::int16_t cell);

private:
    Chooser mChooser;
    // The search whose answer is still wanted; read and written on the window's thread only.
    quint64 mSearch = 0;
    SearchRunner mRunner;
};
