// SPDX-License-Identifier: MIT
// What the game controller asks of the board window. Tests replace it with a recording fake.
#pragma once

#include "search_runner.h"

#include <cstdint>
#include <string>
#include <vector>

// Menu items the controller enables, disables or checks. The arrays take an index from 1 (a
// player type of the menu, a pattern); the single items take 0.
enum class MenuItem : std::uint8_t {
    Menu_File_Start,
    Menu_File_Stop,
    Menu_File_Challenge,
    Menu_Setting_Player_Type,
    Menu_Setting_Pattern_Type,
    Menu_File_Undo, // take back, an addition
};

enum class MessageIcon : std::uint8_t { Exclamation, Information, Critical };

class GameView
{
public:
    virtual ~GameView() = default;

    // Texts are UTF-8; a line break inside a message text is a single "\r".
    virtual void setStatusText(const std::string &text) = 0;
    virtual void setBusyPointer(bool hourglass) = 0;
    virtual void setCellsEnabled(bool enabled) = 0;
    virtual void setMenuEnabled(MenuItem item, std::int16_t index, bool enabled) = 0;
    virtual void setMenuChecked(MenuItem item, std::int16_t index, bool checked) = 0;
    // The pass banner: shown without waiting, closes itself after intervalMs.
    virtual void showBanner(const std::string &text, int intervalMs) = 0;
    // Returns when the user has closed the box.
    virtual void showMessageBox(const std::string &text, MessageIcon icon) = 0;
    // A stone placed by either side, once its reversals are shown: the cell and how many
    // stones it turned.
    virtual void reportMove(std::int16_t side, std::int16_t index, std::int16_t turned) = 0;
    // A move made here for the peer (PUT to the match opponent); failures are ignored.
    virtual void sendMove(std::int16_t index) = 0;

    // Additions, which a view that does not show them may leave as they are.
    // The side of a human here who is now to move with the board unlocked, and the cells
    // where that side may play; side 0 and no cells when nobody here is to move.
    virtual void showLegalMoves(std::int16_t side, const std::vector<std::int16_t> &cells)
    {
        static_cast<void>(side);
        static_cast<void>(cells);
    }
    // Moves were taken back: how many, before the turn that follows is shown.
    virtual void reportTakeBack(int moves) { static_cast<void>(moves); }
    // Returns once `search` has finished. A window lets its events run meanwhile (it paints,
    // its link reads, its menus answer), the input lock as it is; a view without events just
    // waits.
    virtual void awaitSearch(SearchRunner &search) { search.wait(); }
};
