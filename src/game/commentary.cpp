// SPDX-License-Identifier: MIT
#include "commentary.h"

#include "board.h"
#include "game_texts.h"

#include <utility>

void Commentary::add(std::string line)
{
    // A turn that has already passed on is not worth saying: "後手(白)の番です．" between the
    // human's move and the computer's reply.
    if (mEndsWithTurn)
        mLines.pop_back();
    mEndsWithTurn = false;
    if (!line.empty())
        mLines.push_back(std::move(line));
}

void Commentary::addMove(std::int16_t side, std::int16_t index, std::int16_t turned)
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    ConvertPos(x, y, index, 2);
    add(MoveText(side, x, y, turned));
}

void Commentary::addTurn(const std::string &text)
{
    add(text);
    mEndsWithTurn = !text.empty();
}

void Commentary::addPass(const std::string &text)
{
    add(text);
}

void Commentary::addNote(const std::string &text)
{
    add(text);
}

void Commentary::addToTurn(const std::string &text)
{
    if (mEndsWithTurn)
        mLines.back() += text;
}

void Commentary::dropTurn()
{
    if (mEndsWithTurn)
        mLines.pop_back();
    mEndsWithTurn = false;
}

std::vector<std::string> Commentary::take()
{
    mEndsWithTurn = false;
    return std::exchange(mLines, {});
}
