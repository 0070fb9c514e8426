// SPDX-License-Identifier: MIT
// The board window: the 8x8 cells, the menus and the status bar, and the game it shows.
#pragma once

#include "board_patterns.h"
#include "board_scale.h"
#include "commentary.h"
#include "game_controller.h"
#include "game_view.h"
#include "lan_play.h"
#include "player_types.h"
#include "view_top.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class BoardCells;
class HintSearch;
class QAction;
class QLabel;
class QMenu;
class SpokenNotices;

class frmBoard final : public QMainWindow, public GameView
{
    Q_OBJECT

public:
    static constexpr int kStatusHeight = kStatusBarHeight;

    // `ports` are the LAN link's; tests pass LanPorts::anyFree().
    explicit frmBoard(QWidget *parent = nullptr, LanPorts ports = {});
    ~frmBoard() override;

    // Seams for the tests and benchmarks that drive a game or a peer directly; the widgets
    // are found by their names and types.
    GameController &controller() { return mController; }
    LanPlay &lan() { return *mLan; }

    // GameView
    void setStatusText(const std::string &text) override;
    void setBusyPointer(bool hourglass) override;
    void setCellsEnabled(bool enabled) override;
    void setMenuEnabled(MenuItem item, std::int16_t index, bool enabled) override;
    void setMenuChecked(MenuItem item, std::int16_t index, bool checked) override;
    void showBanner(const std::string &text, int intervalMs) override;
    void showMessageBox(const std::string &text, MessageIcon icon) override;
    void reportMove(std::int16_t side, std::int16_t index, std::int16_t turned) override;
    void sendMove(std::int16_t index) override;
    void showLegalMoves(std::int16_t side, const std::vector<std::int16_t> &cells) override;
    void reportTakeBack(int moves) override;
    void awaitSearch(SearchRunner &search) override;

    // A second copy was started: the running board comes to the front (restored when
    // minimized). Returns whether it is kept on top.
    bool bringToFront();

    void Menu_File_Challenge_Click();
    void Menu_Setting_Viewtop_Click();
    void Menu_Setting_Marks_Click();
    void Menu_File_Hint_Click();
    // The hint's search, a seam for the tests that replace its chooser.
    HintSearch &hintSearch() { return *mHintSearch; }
    void Menu_Help_Verinfo_Click();
    // The size of the whole window, one of kBoardPercents; 100 % at every start.
    void setBoardPercent(int percent);
    int boardPercent() const { return mPercent; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QAction *menuItem(MenuItem item, int index) const;
    void buildMenus();
    void buildSizeMenu(QMenu *setting);
    // Greys the sizes that would not fit the screen the window is on; a size that no longer
    // fits there gives way to the largest that does.
    void offerSizesThatFit();
    void keepOnScreen();
    void setTopmost(bool topmost);
    void reportUnboundPorts();
    // Says what the game gathered once the running command has ended; at once before a box.
    void speakWhenIdle();
    void speakNow();
    // The marks the cells show now: the legal moves when chosen, the hint.
    void showMarks();
    void showHint(std::int16_t cell);

    GameController mController;
    BoardCells *mCells = nullptr;
    QLabel *mStatus = nullptr;
    QAction *mStart = nullptr;
    QAction *mStop = nullptr;
    QAction *mChallenge = nullptr;
    QAction *mViewtop = nullptr;
    QAction *mUndo = nullptr;
    QAction *mMarks = nullptr;
    QAction *mHint = nullptr;
    HintSearch *mHintSearch = nullptr;
    std::int16_t mHintCell = 0;
    std::array<QAction *, kMenuPlayerTypeCount> mPlayerTypes {};
    std::array<QAction *, kPatternCount> mPatternTypes {};
    std::array<QAction *, kBoardPercents.size()> mSizes {};
    int mPercent = kNormalBoardPercent;
    int mMenuBarAt100 = 0;
    std::vector<QAction *> mLevels; // by level, 0 first
    std::unique_ptr<LanPlay> mLan;
    Commentary mCommentary;
    SpokenNotices *mNotices = nullptr;
    QTimer mSpeech;
    bool mPortsReported = false;
    // The human here who is to move (0: nobody) and where that side may play.
    std::int16_t mMovingSide = 0;
    std::vector<std::int16_t> mLegalCells;
};
