// SPDX-License-Identifier: MIT
// Start, stop, the player-type and pattern choices and the turn cycle.
#pragma once

#include "move_history.h"
#include "search_runner.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class GameView;

class GameController
{
public:
    explicit GameController(GameView &view);
    GameController(const GameController &) = delete;
    GameController &operator=(const GameController &) = delete;

    // Every entry below runs at once when no command is running; while one runs (it yields
    // while drawing stones or while a message box is open) it is queued and runs, in arrival
    // order, when the running one ends. A Stop or a match start also makes a running turn
    // cycle end at its next step.
    void Menu_Setting_Player_Type_Click(std::int16_t type);
    void Menu_Setting_Pattern_Type_Click(std::int16_t pattern);
    void Menu_File_Start_Click();
    void Menu_File_Stop_Click();
    // A click on an enabled cell; ignored while a command runs (cells are locked then).
    void picBoard_Click(std::int16_t index);
    // Takes back the last move a human here made and every move after it (the computer's
    // replies, passes between them), also just after the game ended. Refused while a command
    // runs and in a network match.
    void Menu_File_Undo_Click();

    // A move received from the peer. An index outside 1..kCellCount is dropped at once. When its
    // turn comes the move is played only if `accept` (checked then, may be empty) agrees, the side
    // to move is remote and the move is legal; otherwise it is dropped.
    void receiveMove(std::int16_t index, std::function<bool()> accept = {});
    // Runs `prelude` (may be empty), then Stop, the player type (one of a match's), the pattern
    // and Start, as one command. Other values are dropped.
    void startMatch(
        std::int16_t playerType, std::int16_t pattern, std::function<void()> prelude = {});

    // The computer's level: 0 (the default) is CalcNextMove, 1..engine::kMasterLevel the
    // engine's, searched on a worker thread. It applies at once, also to a move being thought:
    // that search ends and the new level chooses. Other values are dropped. Where no computer
    // plays (two players, a network match) it changes nothing.
    void setLevel(int level);
    int level() const { return mLevel; }
    // Ends a running search at once and waits for its thread (the window is closing). The
    // move in progress is then played with the best square found so far.
    void endSearch() { mSearch.stop(); }
    // Whether the computer is thinking on its worker thread now, and that thread.
    bool searching() const { return mSearching; }
    const SearchRunner &search() const { return mSearch; }

    bool busy() const { return mRunning; }
    bool waitingForPeer() const;
    std::int16_t playerType() const { return mintPlayerType; }
    std::int16_t patternType() const { return mintPatternType; }
    // The side of a human here who is to move on an unlocked board, else 0.
    std::int16_t humanToMove() const { return mHumanSide; }
    bool canTakeBack() const;
    // The moves of the game that is running, or that has just ended, in order.
    const std::vector<PlayedMove> &history() const { return mHistory; }

    // The displays of the game.
    void ShowTurn(std::int16_t side);
    void ShowPass(std::int16_t side);
    void ShowResult();
    void SetInputMode(std::int16_t flag);

private:
    struct Command
    {
        std::function<void()> body;
        bool endsCycle;
    };
    void run(std::function<void()> body, bool endsCycle);
    void execute(Command &command);
    bool stopPending() const { return mPendingStops > 0; }
    void choosePlayerType(std::int16_t type);
    void choosePattern(std::int16_t pattern);
    void start();
    void stop();
    // The result, then Stop, keeping the moves for a take-back.
    void endGame();
    void turnCycle(std::int16_t index);
    void continueByKind();
    // The computer's pause and move, then the turn passes; false when a Stop came meanwhile.
    bool playComputerMove();
    // The computer's square by the chosen level; false when a Stop came while it was sought.
    bool chooseComputerMove(std::int16_t &x, std::int16_t &y);
    void computerMoves();
    void setGameMenus(bool playing);
    void record(std::int16_t index, bool byHuman);
    void forgetMoves();
    // Tells the view who may move here now, and whether a take-back may follow.
    void showTurnMoves(bool unlocked);
    void takeBack();

    GameView &mView;
    std::int16_t mintPlayerType = 0;
    std::int16_t mintPatternType = 0;
    bool mRunning = false;
    int mPendingStops = 0;
    std::deque<Command> mQueue;
    std::vector<PlayedMove> mHistory;
    std::int16_t mHumanSide = 0;
    // The game has ended and its moves are still there to be taken back.
    bool mEnded = false;
    int mLevel = 0;
    bool mSearching = false;
    bool mLevelChanged = false;
    // Last, so that it is stopped (cancelled and joined) before anything else goes.
    SearchRunner mSearch;
};
