// SPDX-License-Identifier: MIT
// What a screen reader is given to say of the game: the moves, the passes and whose turn it
// is, gathered while a turn cycle runs and said together once it has ended, so that one line
// does not cut off the one before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Commentary
{
public:
    void addMove(std::int16_t side, std::int16_t index, std::int16_t turned);
    // A turn text as the status bar shows it; empty when nobody is to move.
    void addTurn(const std::string &text);
    void addPass(const std::string &text);
    // Another line, such as a take-back.
    void addNote(const std::string &text);
    // Said after the turn, in the same line: how many moves the side to move has. Nothing
    // when the last line is not a turn.
    void addToTurn(const std::string &text);

    // Before a box: the game's last turn text stands in the status bar while the result box is
    // open, but the game is over; a refused move keeps the turn that was said before it.
    void dropTurn();

    bool empty() const { return mLines.empty(); }
    // The lines gathered so far, in order, and a fresh start.
    std::vector<std::string> take();

private:
    void add(std::string line);

    std::vector<std::string> mLines;
    // Whether the last line is a turn: anything after it makes it stale.
    bool mEndsWithTurn = false;
};
