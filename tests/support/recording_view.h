// SPDX-License-Identifier: MIT
// A recording stand-in for the board window as the game controller sees it.
#pragma once

#include "game_view.h"
#include "recording_display.h"

#include <functional>
#include <string>
#include <vector>

class RecordingView final : public GameView
{
public:
    explicit RecordingView(Log &log) : mLog(log) { }
    void setStatusText(const std::string &text) override
    {
        status = text;
        mLog.push_back("status " + text);
    }
    void setBusyPointer(bool hourglass) override
    {
        busyPointer = hourglass;
        mLog.push_back(hourglass ? "pointer busy" : "pointer arrow");
    }
    void setCellsEnabled(bool enabled) override
    {
        cellsEnabled = enabled;
        mLog.push_back(enabled ? "cells on" : "cells off");
    }
    void setMenuEnabled(MenuItem item, std::int16_t index, bool enabled) override
    {
        this->enabled[slot(item, index)] = enabled;
    }
    void setMenuChecked(MenuItem item, std::int16_t index, bool checked) override
    {
        this->checked[slot(item, index)] = checked;
    }
    void showBanner(const std::string &text, int intervalMs) override
    {
        mLog.push_back("banner " + text + " " + std::to_string(intervalMs));
    }
    void showMessageBox(const std::string &text, MessageIcon icon) override
    {
        const char *name = icon == MessageIcon::Exclamation ? "exclamation"
            : icon == MessageIcon::Information              ? "information"
                                                            : "critical";
        mLog.push_back(std::string("box ") + name + " " + text);
        boxes.push_back(text);
        if (onMessageBox)
            onMessageBox();
    }
    // Kept apart from the log, whose exact sequences other tests compare.
    void reportMove(std::int16_t side, std::int16_t index, std::int16_t turned) override
    {
        reported.push_back({side, index, turned});
    }
    void sendMove(std::int16_t index) override
    {
        sent.push_back(index);
        mLog.push_back("send " + std::to_string(index));
    }

    void showLegalMoves(std::int16_t side, const std::vector<std::int16_t> &cells) override
    {
        movingSide = side;
        legalCells = cells;
    }
    void reportTakeBack(int moves) override { takenBack.push_back(moves); }
    // Counted apart from the log; `onAwaitSearch` stands for the window's events meanwhile.
    void awaitSearch(SearchRunner &search) override
    {
        ++searches;
        if (onAwaitSearch)
            onAwaitSearch(search);
        search.wait();
    }

    static int slot(MenuItem item, std::int16_t index)
    {
        return static_cast<int>(item) * 10 + index;
    }
    bool isEnabled(MenuItem item, std::int16_t index = 0) const
    {
        return enabled[slot(item, index)];
    }
    bool isChecked(MenuItem item, std::int16_t index = 0) const
    {
        return checked[slot(item, index)];
    }

    std::string status;
    bool busyPointer = false;
    bool cellsEnabled = false;
    bool enabled[100] {};
    bool checked[100] {};
    std::vector<std::string> boxes;
    std::vector<std::int16_t> sent;
    struct Move
    {
        std::int16_t side;
        std::int16_t index;
        std::int16_t turned;
        bool operator==(const Move &) const = default;
    };
    std::vector<Move> reported;
    // The additions' displays, also apart from the log.
    std::int16_t movingSide = 0;
    std::vector<std::int16_t> legalCells;
    std::vector<int> takenBack;
    int searches = 0;
    std::function<void(SearchRunner &)> onAwaitSearch;
    // Runs while a message box is "open": stands for events handled by its own loop.
    std::function<void()> onMessageBox;

private:
    Log &mLog;
};
