// SPDX-License-Identifier: MIT
#include "game_controller.h"

#include "board.h"
#include "board_patterns.h"
#include "calc.h"
#include "cls_player.h"
#include "engine.h"
#include "game_texts.h"
#include "game_view.h"
#include "move_history.h"
#include "player_types.h"
#include "wait_time.h"

#include <utility>

namespace {

constexpr double kComputerPause = 0.5;
constexpr int kPassBannerMs = 2000;
constexpr std::int16_t kUnlock = -1;
constexpr std::int16_t kLock = 0;

std::int16_t P()
{
    return gclsPlayer.GetPlayer();
}

std::int16_t M()
{
    return gclsPlayer.GetMatchPlayer();
}

} // namespace

GameController::GameController(GameView &view) : mView(view)
{
}

void GameController::run(std::function<void()> body, bool endsCycle)
{
    Command command {std::move(body), endsCycle};
    if (mRunning) {
        if (endsCycle) {
            ++mPendingStops;
            mSearch.cancel(); // the cycle ends at its next step: no move will be needed
        }
        mQueue.push_back(std::move(command));
        return;
    }
    command.endsCycle = false; // not counted: it was never queued
    execute(command);
    while (!mQueue.empty()) {
        Command next = std::move(mQueue.front());
        mQueue.pop_front();
        execute(next);
    }
}

void GameController::execute(Command &command)
{
    if (command.endsCycle)
        --mPendingStops;
    mRunning = true;
    command.body();
    mRunning = false;
}

void GameController::Menu_Setting_Player_Type_Click(std::int16_t type)
{
    run([this, type] { choosePlayerType(type); }, false);
}

void GameController::Menu_Setting_Pattern_Type_Click(std::int16_t pattern)
{
    run([this, pattern] { choosePattern(pattern); }, false);
}

void GameController::Menu_File_Start_Click()
{
    run([this] { start(); }, false);
}

void GameController::Menu_File_Stop_Click()
{
    run([this] { stop(); }, true);
}

void GameController::picBoard_Click(std::int16_t index)
{
    if (mRunning || index < 1 || index > kCellCount)
        return;
    run([this, index] { turnCycle(index); }, false);
}

void GameController::Menu_File_Undo_Click()
{
    if (mRunning || !canTakeBack())
        return;
    run([this] { takeBack(); }, false);
}

void GameController::receiveMove(std::int16_t index, std::function<bool()> accept)
{
    if (index < 1 || index > kCellCount)
        return;
    run(
        [this, index, accept = std::move(accept)] {
            if (accept && !accept())
                return;
            if (gintPlayerKind[P()] != kRemote)
                return;
            std::int16_t x = 0;
            std::int16_t y = 0;
            std::int16_t cell = index;
            ConvertPos(x, y, cell, 2);
            if (CountReverse(x, y, P(), M()) == 0)
                return;
            turnCycle(index);
        },
        false);
}

void GameController::startMatch(
    std::int16_t playerType, std::int16_t pattern, std::function<void()> prelude)
{
    if ((playerType != kMatchMovingFirst && playerType != kMatchMovingSecond)
        || !IsPattern(pattern))
        return;
    run(
        [this, playerType, pattern, prelude = std::move(prelude)] {
            if (prelude)
                prelude();
            stop();
            choosePlayerType(playerType);
            choosePattern(pattern);
            start();
        },
        true);
}

void GameController::setLevel(int level)
{
    if (level < 0 || level > engine::kMasterLevel || level == mLevel)
        return;
    mLevel = level;
    if (mSearching) {
        mLevelChanged = true;
        mSearch.cancel();
    }
}

bool GameController::waitingForPeer() const
{
    return !mRunning && gintPlayerKind[P()] == kRemote;
}

void GameController::choosePlayerType(std::int16_t type)
{
    for (std::int16_t item = 1; item <= kMenuPlayerTypeCount; ++item)
        mView.setMenuChecked(MenuItem::Menu_Setting_Player_Type, item, false);
    if (type >= 1 && type <= kMenuPlayerTypeCount)
        mView.setMenuChecked(MenuItem::Menu_Setting_Player_Type, type, true);
    // Other types leave the kinds as they are.
    if (type >= 1 && type <= kPlayerTypeCount) {
        const PlayerType &kinds = kPlayerTypes[static_cast<std::size_t>(type - 1)];
        gintPlayerKind[1] = kinds.firstKind;
        gintPlayerKind[2] = kinds.secondKind;
    }
    mintPlayerType = type;
    forgetMoves();
}

void GameController::choosePattern(std::int16_t pattern)
{
    for (std::int16_t item = 1; item <= kPatternCount; ++item)
        mView.setMenuChecked(MenuItem::Menu_Setting_Pattern_Type, item, false);
    if (IsPattern(pattern))
        mView.setMenuChecked(MenuItem::Menu_Setting_Pattern_Type, pattern, true);
    mintPatternType = pattern;
    forgetMoves();
    InitBoard(pattern);
}

void GameController::setGameMenus(bool playing)
{
    mView.setMenuEnabled(MenuItem::Menu_File_Start, 0, !playing);
    mView.setMenuEnabled(MenuItem::Menu_File_Stop, 0, playing);
    mView.setMenuEnabled(MenuItem::Menu_File_Challenge, 0, !playing);
    for (std::int16_t item = 1; item <= kMenuPlayerTypeCount; ++item)
        mView.setMenuEnabled(MenuItem::Menu_Setting_Player_Type, item, !playing);
    for (std::int16_t item = 1; item <= kPatternCount; ++item)
        mView.setMenuEnabled(MenuItem::Menu_Setting_Pattern_Type, item, !playing);
}

void GameController::start()
{
    forgetMoves();
    setGameMenus(true);
    mView.setCellsEnabled(true);
    gclsPlayer.Init();
    ShowTurn(P());
    switch (gintPlayerKind[1]) {
    case kComputer:
        // The opening move can neither end the game nor make the human pass.
        SetInputMode(kLock);
        if (!playComputerMove())
            return;
        SetInputMode(kUnlock);
        break;
    case kRemote:
        SetInputMode(kLock);
        break;
    default:
        showTurnMoves(true);
        break;
    }
}

void GameController::stop()
{
    forgetMoves();
    if (IsMatchPlayerType(mintPlayerType))
        choosePlayerType(1);
    InitBoard(mintPatternType);
    setGameMenus(false);
    mView.setCellsEnabled(false);
    mView.setBusyPointer(false);
    ShowTurn(0);
    showTurnMoves(false);
}

void GameController::endGame()
{
    ShowResult();
    std::vector<PlayedMove> moves = std::move(mHistory);
    stop();
    // A slip that lost the game can still be taken back.
    mHistory = std::move(moves);
    mEnded = true;
    showTurnMoves(false);
}

void GameController::turnCycle(std::int16_t index)
{
    SetInputMode(kLock);
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cell = index;
    ConvertPos(x, y, cell, 2);
    const std::int16_t turned = CountReverse(x, y, P(), M());
    if (turned == 0) {
        mView.showMessageBox(kIllegalMoveText, MessageIcon::Exclamation);
        SetInputMode(kUnlock);
        return;
    }
    PutStone(x, y, P(), M());
    if (stopPending())
        return;
    mView.reportMove(P(), index, turned);
    record(index, gintPlayerKind[P()] == kHuman);
    gclsPlayer.ChangePlayer();
    ShowTurn(P());
    if (gintPlayerKind[P()] == kRemote)
        mView.sendMove(index);
    switch (CheckGameState(P(), M())) {
    case -1:
        endGame();
        return;
    case 0:
        ShowPass(P());
        gclsPlayer.ChangePlayer();
        ShowTurn(P());
        break;
    default:
        break;
    }
    continueByKind();
}

void GameController::continueByKind()
{
    switch (gintPlayerKind[P()]) {
    case kHuman:
        SetInputMode(kUnlock);
        break;
    case kRemote:
        SetInputMode(kLock);
        break;
    case kComputer:
        computerMoves();
        break;
    default:
        break; // stays locked
    }
}

bool GameController::playComputerMove()
{
    WaitTime(kComputerPause);
    // The pause lets window events run: a Stop that came meanwhile ends the cycle here.
    if (stopPending())
        return false;
    std::int16_t x = 0;
    std::int16_t y = 0;
    if (!chooseComputerMove(x, y))
        return false;
    const std::int16_t turned = CountReverse(x, y, P(), M());
    PutStone(x, y, P(), M());
    if (stopPending())
        return false;
    std::int16_t index = 0;
    ConvertPos(x, y, index, 1);
    mView.reportMove(P(), index, turned);
    record(index, false);
    gclsPlayer.ChangePlayer();
    ShowTurn(P());
    return true;
}

bool GameController::chooseComputerMove(std::int16_t &x, std::int16_t &y)
{
    for (;;) {
        const int level = mLevel;
        if (level == 0) {
            CalcNextMove(x, y, P(), M());
            return true;
        }
        // The worker searches a copy: the grid itself stays the window's.
        const Grid grid = gintBoard;
        const std::int16_t side = P();
        engine::Choice choice;
        mLevelChanged = false;
        mSearching = true;
        mSearch.start([&choice, grid, side, level](const std::atomic<bool> &cancel) {
            choice = engine::ChooseMove(grid, side, level, &cancel);
        });
        mView.awaitSearch(mSearch);
        mSearch.wait(); // joined: `choice` is written and no longer touched
        mSearching = false;
        if (stopPending())
            return false;
        if (mLevelChanged)
            continue; // another level was chosen meanwhile: that one chooses
        std::int16_t cell = choice.cell;
        if (cell >= 1 && cell <= kCellCount) {
            ConvertPos(x, y, cell, 2);
            if (CountReverse(x, y, P(), M()) > 0)
                return true;
        }
        // The search gave no square (it could not run): the original chooser answers.
        CalcNextMove(x, y, P(), M());
        return true;
    }
}

void GameController::computerMoves()
{
    for (;;) {
        if (!playComputerMove())
            return;
        const std::int16_t state = CheckGameState(P(), M());
        if (state == -1) {
            endGame();
            return;
        }
        if (state == 1)
            break;
        ShowPass(P()); // the human must pass: the computer moves again
        gclsPlayer.ChangePlayer();
        ShowTurn(P());
    }
    SetInputMode(kUnlock);
}

void GameController::ShowTurn(std::int16_t side)
{
    mView.setStatusText(TurnText(side));
}

void GameController::ShowPass(std::int16_t side)
{
    mView.showBanner(PassText(side), kPassBannerMs);
}

void GameController::ShowResult()
{
    int red = 0;
    int white = 0;
    for (int x = 1; x <= 8; ++x) {
        for (int y = 1; y <= 8; ++y) {
            red += gintBoard[x][y] == 1;
            white += gintBoard[x][y] == 2;
        }
    }
    mView.showMessageBox(ResultText(red, white), MessageIcon::Information);
}

void GameController::SetInputMode(std::int16_t flag)
{
    const bool unlock = flag == kUnlock;
    mView.setBusyPointer(!unlock);
    mView.setCellsEnabled(unlock);
    showTurnMoves(unlock);
}

void GameController::record(std::int16_t index, bool byHuman)
{
    // A network match takes nothing back.
    if (!IsMatchPlayerType(mintPlayerType))
        mHistory.push_back({P(), index, byHuman});
}

void GameController::forgetMoves()
{
    mHistory.clear();
    mEnded = false;
    mView.setMenuEnabled(MenuItem::Menu_File_Undo, 0, false);
}

bool GameController::canTakeBack() const
{
    return (mHumanSide != 0 || mEnded) && !IsMatchPlayerType(mintPlayerType)
        && MovesToTakeBack(mHistory) > 0;
}

void GameController::showTurnMoves(bool unlocked)
{
    mHumanSide = unlocked && gintPlayerKind[P()] == kHuman ? P() : std::int16_t {0};
    mView.showLegalMoves(
        mHumanSide, mHumanSide != 0 ? LegalCells(P(), M()) : std::vector<std::int16_t> {});
    mView.setMenuEnabled(MenuItem::Menu_File_Undo, 0, canTakeBack());
}

void GameController::takeBack()
{
    const std::size_t count = MovesToTakeBack(mHistory);
    if (count == 0)
        return;
    const std::int16_t side = mHistory[mHistory.size() - count].side;
    mHistory.resize(mHistory.size() - count);
    const bool ended = std::exchange(mEnded, false);
    SetInputMode(kLock);
    if (ended)
        setGameMenus(true); // the game goes on
    // Only the cells that differ are drawn again; each draw yields.
    const Grid target = ReplayMoves(mintPatternType, mHistory);
    for (std::int16_t x = 1; x <= 8; ++x) {
        for (std::int16_t y = 1; y <= 8; ++y) {
            if (gintBoard[x][y] != target[x][y] && target[x][y] != kWall)
                SetStone(x, y, target[x][y]);
            if (stopPending())
                return;
        }
    }
    gclsPlayer.Init();
    if (side != 1)
        gclsPlayer.ChangePlayer();
    mView.reportTakeBack(static_cast<int>(count));
    ShowTurn(P());
    SetInputMode(kUnlock);
}
