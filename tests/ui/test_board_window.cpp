// SPDX-License-Identifier: MIT
// The board window after load and through games played by clicks, on a recording clock.
#include "board.h"
#include "board_cells.h"
#include "frm_board.h"
#include "frm_msg_board.h"
#include "message_box_watcher.h"
#include "peer_session.h"
#include "program_exit.h"
#include "shown_board.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRawFont>
#include <QStatusBar>
#include <QToolButton>
#include <QUdpSocket>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <tuple>

#include <unistd.h>

namespace {

// The turn texts are compared character for character with the status label, full-width stop
// included, and boardFontHasEveryGlyphItShows also looks up every one of their characters in the
// window's fonts.
const QString kRedTurn = QStringLiteral("先手(赤)の番です．");
const QString kWhiteTurn = QStringLiteral("後手(白)の番です．");
// Items of the additions, which have their places in the file menu.
const QStringList kFileAdditions
    = {QStringLiteral("Menu_File_Undo"), QStringLiteral("Menu_File_Hint")};

// Separators are actions too, so they appear in the list under their object names, and a missing
// or moved one shows up in a comparison.
QStringList ActionNames(const QMenu *menu)
{
    QStringList names;
    for (const QAction *action : menu->actions())
        names << action->objectName();
    return names;
}

// Only 1 and 2 give a stone; 0 and the wall value -1 both give None. A wall written over a stone
// leaves the old picture up, so setStoneShowsPictures lists its expected pictures itself.
StonePicture PictureOfValue(int value)
{
    return value == 1 ? StonePicture::MarkRed
        : value == 2  ? StonePicture::MarkWhite
                      : StonePicture::None;
}

// Empties the 8x8 squares and places stones, through the display like a move would.
void SetPosition(std::initializer_list<std::array<int, 3>> stones)
{
    // All 64 squares are emptied first, so that the stones given are the only ones on the board,
    // whatever position stood there before.
    for (std::int16_t x = 1; x <= 8; ++x)
        for (std::int16_t y = 1; y <= 8; ++y)
            SetStone(x, y, 0);
    // Each triple is x, y, value: {1, 2, 2} puts a white stone at (1, 2), which is cell 9.
    for (const auto &[x, y, value] : stones)
        SetStone(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
            static_cast<std::int16_t>(value));
}

} // namespace

// Every test function, and every data row of one, runs between its own init() and cleanup(), so
// each starts from a newly opened window and may leave a game running. The helpers below reach
// that window through mBoard.
class TestBoardWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowLayout();
    void menuTreeAfterLoad_data();
    void menuTreeAfterLoad();
    void menuOrderAndSeparators();
    void allMenusFitTheBar();
    void boardFontHasEveryGlyphItShows();
    void boardAfterLoad();
    void cellsIgnoreClicksAfterLoad();
    void disabledCellsLookLikeEnabledOnes();
    void gameAgainstTheComputerByClicks();
    void twoPlayersTakeTurns();
    void illegalMoveBox();
    void passBannerThenResultBox();
    void boxNamesEachPortThatCouldNotBeBound_data();
    void boxNamesEachPortThatCouldNotBeBound();
    void setStoneShowsPictures_data();
    void setStoneShowsPictures();
    void turnStonePaintsEveryFrameInOrder_data();
    void turnStonePaintsEveryFrameInOrder();
    void viewtopTogglesInPlace();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();

private:
    // Looks an item up by object name, and gives null when there is none. Most callers use the
    // result at once, so the name must match exactly.
    QAction *item(const char *name) const
    {
        return mBoard->findChild<QAction *>(QLatin1String(name));
    }
    // Cells count from 1 along x, then up y: index = (y - 1) * 8 + x, so (3, 4) is 27 and (1, 3)
    // is 17.
    BoardCell *cell(int index) const { return Cells(mBoard)->cell(index); }
    QString status() const { return StatusLabel(mBoard)->text(); }
    // The click is handled before this returns, so a move, its reversals and the computer's reply
    // are over and the tests can read the result straight away.
    void click(int index) { QTest::mouseClick(cell(index), Qt::LeftButton); }
    // Every cell shows the picture of its square's value (walls: hidden).
    void verifyCellsMatchGrid()
    {
        // Compares what is drawn with gintBoard, square by square, to catch a change that reached
        // only one of the two.
        for (std::int16_t index = 1; index <= 64; ++index) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            // ConvertPos gets a copy, so the loop does not depend on what it does with its
            // arguments. Called with 2 it is used to fill x and y from the index.
            std::int16_t i = index;
            ConvertPos(x, y, i, 2);
            QCOMPARE(cell(index)->picture(), PictureOfValue(gintBoard[x][y]));
        }
    }

    // Owns the window and the recording clock, and collects the exit codes.
    std::unique_ptr<ShownBoard> mFixture;
    // Points into the fixture and owns nothing. It has to be cleared or set again whenever the
    // fixture's window is replaced.
    frmBoard *mBoard = nullptr;
};

void TestBoardWindow::init()
{
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
    // Waits recorded while the window opened are dropped, so waits[0] is the first one a test
    // causes.
    mFixture->clock.waits.clear();
}

void TestBoardWindow::cleanup()
{
    // Cleared before the fixture goes, so that the pointer never outlives the window it names.
    mBoard = nullptr;
    mFixture.reset();
}

void TestBoardWindow::windowLayout()
{
    QCOMPARE(mBoard->windowTitle(), QStringLiteral("ﾃｯｺﾛ"));
    // Equal minimum and maximum sizes are what keep the player from resizing the window.
    QCOMPARE(mBoard->minimumSize(), mBoard->maximumSize());
    QVERIFY(!mBoard->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(mBoard->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!mBoard->windowIcon().isNull());

    // Client area below the menu bar: 183 x 185 of board and 22 of status bar.
    const int menuHeight = mBoard->menuBar()->height();
    QVERIFY(menuHeight > 0);
    // The menu bar's height depends on the style and font, so it is measured; the other 207 pixels
    // are 185 of board and 22 of status bar.
    QCOMPARE(mBoard->size(), QSize(183, menuHeight + 207));
    QCOMPARE(mBoard->centralWidget()->geometry(), QRect(0, menuHeight, 183, 185));
    QCOMPARE(mBoard->statusBar()->geometry(), QRect(0, menuHeight + 185, 183, 22));
    QLabel *label = mBoard->findChild<QLabel *>(QStringLiteral("stbInformation"));
    QCOMPARE(label, StatusLabel(mBoard));
    QVERIFY2(label->width() >= 179, qPrintable(QString::number(label->width())));
    // families() gives the names asked for, not the font found, so this check holds even on a
    // machine without that font.
    QVERIFY(label->font().families().contains(QStringLiteral("ＭＳ Ｐゴシック")));

    for (int index = 1; index <= 64; ++index) {
        auto *c = mBoard->findChild<BoardCell *>(QStringLiteral("picBoard%1").arg(index));
        QVERIFY(c);
        QCOMPARE(c->index(), index);
        const int x = (index - 1) % 8;
        const int y = (index - 1) / 8;
        // Cells are 22 wide but placed 21 apart, so neighbours overlap by one line. Rows count
        // from the bottom: cell 28 has x = 3 and y = 3 here, which puts it at (70, 91).
        QCOMPARE(c->geometry(), QRect(7 + x * 21, 7 + (7 - y) * 21, 22, 22));
    }
    // The four corners are written out as plain numbers, so a mistake in the formula above cannot
    // hide itself.
    QCOMPARE(cell(57)->pos(), QPoint(7, 7));
    QCOMPARE(cell(64)->pos(), QPoint(154, 7));
    QCOMPARE(cell(1)->pos(), QPoint(7, 154));
    QCOMPARE(cell(8)->pos(), QPoint(154, 154));

    // Black margin, black grid lines shared by neighbours, blue insides.
    const QImage shot = mBoard->centralWidget()->grab().toImage();
    // The alpha bits are forced on in both values, which leaves only the colours to compare.
    QCOMPARE(shot.pixel(3, 3) | 0xff000000, QRgb(0xff000000));
    QCOMPARE(shot.pixel(7 + 10, 7 + 10) | 0xff000000, kCellBlue);
    // x = 28 is the column shared by the first two cells of the top row.
    QCOMPARE(shot.pixel(7 + 21, 7 + 10) | 0xff000000, QRgb(0xff000000));
    // The bottom row of cells ends at y = 175, so this point lies in the margin under it.
    QCOMPARE(shot.pixel(90, 180) | 0xff000000, QRgb(0xff000000));
}

void TestBoardWindow::menuTreeAfterLoad_data()
{
    // The columns must stay in the order in which the rows below stream their values.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    const struct
    {
        const char *name;
        const char16_t *caption;
        bool enabled;
        bool checkable;
        bool checked;
    } rows[] = {
        {"Menu_File_Start", u"開始(&S)", true, false, false},
        {"Menu_File_Stop", u"中断(&E)", false, false, false},
        {"Menu_File_Challenge", u"挑戦状(&C)...", true, false, false},
        {"Menu_File_End", u"ﾃｯｺﾛの終了(&X)", true, false, false},
        {"Menu_Setting_Viewtop", u"常に手前に表示(&T)", true, true, true},
        {"Menu_Setting_Player_Type1", u"1PLAY(先手)", true, true, true},
        {"Menu_Setting_Player_Type2", u"1PLAY(後手)", true, true, false},
        {"Menu_Setting_Player_Type3", u"2PLAY", true, true, false},
        {"Menu_Setting_Pattern_Type1", u"ﾉｰﾏﾙ(&N)", true, true, true},
        {"Menu_Setting_Pattern_Type2", u"ﾊﾞｯﾃﾝ(&B)", true, true, false},
        {"Menu_Setting_Pattern_Type3", u"ｺﾒ(&K)", true, true, false},
        {"Menu_Setting_Pattern_Type4", u"ﾀﾝﾎﾞ(&T)", true, true, false},
        {"Menu_Help_Verinfo", u"ﾊﾞｰｼﾞｮﾝ情報(&A)...", true, false, false},
    };
    // Each row is named after its item, so a failure report says which menu item is wrong.
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromUtf16(row.caption)
                                << row.enabled << row.checkable << row.checked;
}

void TestBoardWindow::menuTreeAfterLoad()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    auto *action = mBoard->findChild<QAction *>(name);
    // Stops here on a missing item, before the comparisons below would use a null pointer.
    QVERIFY(action);
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(action->isCheckable(), checkable);
    QCOMPARE(action->isChecked(), checked);
}

void TestBoardWindow::menuOrderAndSeparators()
{
    const QList<QAction *> bar = mBoard->menuBar()->actions();
    // The size is checked first because the lines after it index the list directly.
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->text(), QStringLiteral("ﾌｧｲﾙ(&F)"));
    QCOMPARE(bar[1]->text(), QStringLiteral("設定(&S)"));
    QCOMPARE(bar[2]->text(), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    // The additions' items come after 中断 in this menu and after the pattern submenu in the
    // next; the items of the game keep their order around them.
    QStringList file = ActionNames(bar[0]->menu());
    // A missing 中断 makes indexOf give -1 and this 0, which skips the loop, and the comparison
    // below then fails. Otherwise each removal shifts the next item into the same place, so the
    // index stays put while additions are taken out. An addition anywhere else stays in the list
    // and fails the comparison.
    const qsizetype afterStop = file.indexOf(QStringLiteral("Menu_File_Stop")) + 1;
    while (afterStop > 0 && afterStop < file.size() && kFileAdditions.contains(file[afterStop]))
        file.removeAt(afterStop);
    QCOMPARE(file,
        QStringList({QStringLiteral("Menu_File_Start"), QStringLiteral("Menu_File_Stop"),
            QStringLiteral("Menu_File_Dummy1"), QStringLiteral("Menu_File_Challenge"),
            QStringLiteral("Menu_File_Dummy2"), QStringLiteral("Menu_File_End")}));
    // The order above was checked by name only, and a name does not show that the item is a
    // separator.
    QVERIFY(item("Menu_File_Dummy1")->isSeparator());
    QVERIFY(item("Menu_File_Dummy2")->isSeparator());
    // The player's own choices come after these four, never between them.
    const QList<QAction *> setting = bar[1]->menu()->actions();
    // At least four, not exactly four, because more items may follow.
    QVERIFY(setting.size() >= 4);
    QCOMPARE(setting[0]->objectName(), QStringLiteral("Menu_Setting_Viewtop"));
    QVERIFY(setting[1]->isSeparator());
    QCOMPARE(setting[1]->objectName(), QStringLiteral("Menu_Setting_Dummy"));
    QCOMPARE(setting[2]->text(), QStringLiteral("ﾌﾟﾚｲﾔｰ(&P)"));
    QCOMPARE(setting[3]->text(), QStringLiteral("桝目(&T)"));
    QCOMPARE(setting[2]->menu()->objectName(), QStringLiteral("Menu_Setting_Player"));
    QCOMPARE(setting[3]->menu()->objectName(), QStringLiteral("Menu_Setting_Pattern"));
    QCOMPARE(setting[2]->menu()->actions().size(), 3);
    QCOMPARE(setting[3]->menu()->actions().size(), kPatternCount);
    QCOMPARE(ActionNames(bar[2]->menu()), QStringList({QStringLiteral("Menu_Help_Verinfo")}));
}

void TestBoardWindow::allMenusFitTheBar()
{
    QMenuBar *bar = mBoard->menuBar();
    QCOMPARE(bar->width(), 183);
    for (QAction *menu : bar->actions()) {
        const QRect place = bar->actionGeometry(menu);
        // An empty rectangle means the title was given no place; one that reaches past the bar
        // would be cut off.
        QVERIFY2(!place.isEmpty() && bar->rect().contains(place), qPrintable(menu->text()));
    }
    // This is the name Qt itself gives the button that holds titles which do not fit. Finding no
    // such button is as good as finding it hidden.
    auto *overflow = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(!overflow || !overflow->isVisible());
}

// The window's font borrows no glyphs from other fonts (that search costs start-up time), so
// it must hold every character of the menu titles and the turn texts itself.
void TestBoardWindow::boardFontHasEveryGlyphItShows()
{
    QStringList texts {kRedTurn, kWhiteTurn};
    // The & only marks the access key and is not drawn as a character of the title, so it is left
    // out of the search.
    for (const QAction *menu : mBoard->menuBar()->actions())
        texts << menu->text().remove(QLatin1Char('&'));
    // Two turn texts and three menu titles. An empty menu bar would otherwise leave less to check
    // and still pass.
    QCOMPARE(texts.size(), 5);
    for (const QWidget *widget :
        {static_cast<QWidget *>(mBoard->menuBar()), static_cast<QWidget *>(StatusLabel(mBoard))}) {
        // QRawFont stands for one physical font, so supportsCharacter() answers for that font
        // alone and not for any fallback.
        const QRawFont raw = QRawFont::fromFont(widget->font());
        QVERIFY(raw.isValid());
        for (const QString &text : texts)
            for (const QChar c : text)
                QVERIFY2(raw.supportsCharacter(c),
                    qPrintable(QStringLiteral("%1 lacks %2 of %3")
                                   .arg(raw.familyName(), QString(c), text)));
    }
}

void TestBoardWindow::boardAfterLoad()
{
    // The start has white at (4, 4) and (5, 5), cells 28 and 37, and red at (5, 4) and (4, 5),
    // cells 29 and 36.
    for (int index = 1; index <= 64; ++index) {
        const StonePicture expected = index == 29 || index == 36 ? StonePicture::MarkRed
            : index == 28 || index == 37                         ? StonePicture::MarkWhite
                                                                 : StonePicture::None;
        QCOMPARE(cell(index)->picture(), expected);
        QVERIFY(cell(index)->isVisible());
        QVERIFY(!Cells(mBoard)->cellsEnabled());
    }
    verifyCellsMatchGrid();
    QCOMPARE(status(), QString());
    QCOMPARE(mBoard->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(gblnViewTop);
    // The zeroed buffer and the length one short of its size keep the name terminated even if it
    // is cut.
    char host[256] = {};
    QCOMPARE(gethostname(host, sizeof host - 1), 0);
    QCOMPARE(gstrCompName, std::string(host));
    QVERIFY(mBoard->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestBoardWindow::cellsIgnoreClicksAfterLoad()
{
    const Grid before = gintBoard;
    MessageBoxWatcher watcher;
    // Once a game runs, 27 is a legal first move for red, 1 is a refused one and 29 is taken, so a
    // click let through would change the grid or bring up a box.
    for (int index : {27, 1, 29})
        click(index);
    // Gives anything queued by the clicks time to run before the grid and the boxes are checked.
    QTest::qWait(30);
    QCOMPARE(gintBoard, before);
    QVERIFY(watcher.seen.empty());
    QCOMPARE(status(), QString());
}

void TestBoardWindow::disabledCellsLookLikeEnabledOnes()
{
    // Taken while the cells are still locked. Widgets are often drawn greyed when disabled, and
    // that would make the two images differ.
    const QImage disabled = mBoard->centralWidget()->grab().toImage();
    Cells(mBoard)->setCellsEnabled(true);
    QCOMPARE(mBoard->centralWidget()->grab().toImage(), disabled);
}

void TestBoardWindow::gameAgainstTheComputerByClicks()
{
    item("Menu_File_Start")->trigger();
    QCOMPARE(status(), kRedTurn);
    QVERIFY(!item("Menu_File_Start")->isEnabled());
    QVERIFY(item("Menu_File_Stop")->isEnabled());
    QVERIFY(!item("Menu_File_Challenge")->isEnabled());
    QVERIFY(!item("Menu_Setting_Player_Type1")->isEnabled());
    QVERIFY(!item("Menu_Setting_Pattern_Type4")->isEnabled());
    QVERIFY(Cells(mBoard)->cellsEnabled());
    QCOMPARE(mBoard->cursor().shape(), Qt::ArrowCursor);

    // What the window shows while the move and the reply are being played.
    int busyWaits = 0;
    // The hook counts instead of checking, because a failed QVERIFY inside a lambda would leave
    // only the lambda and the test would go on.
    int idleLooking = 0;
    // The hook runs at every wait on the clock, while click() is still at work. The locked state
    // has ended by the time the click returns, so it can be seen only from here.
    mFixture->clock.onWait = [&](double) {
        ++busyWaits;
        bool anyEnabled = false;
        for (int index = 1; index <= 64; ++index)
            anyEnabled = anyEnabled || Cells(mBoard)->cellsEnabled();
        if (anyEnabled || mBoard->cursor().shape() != Qt::WaitCursor
            || item("Menu_File_Start")->isEnabled() || !item("Menu_File_Stop")->isEnabled())
            ++idleLooking;
    };
    click(27); // (3, 4): closes the white stone at (4, 4)
    mFixture->clock.onWait = nullptr;

    // Without at least one wait the zero below would prove nothing.
    QVERIFY(busyWaits > 0);
    QCOMPARE(idleLooking, 0);
    // Red's stone, its reversal, the computer's pause, its stone and its reversals.
    QCOMPARE(mFixture->clock.waits[0], 0.5);
    // One reversed stone takes nine frame waits, entries 1 to 9. Red's move closes a single stone,
    // so the computer's pause is always entry 10, whichever reply it picks.
    for (int frame = 1; frame <= 9; ++frame)
        QCOMPARE(mFixture->clock.waits[static_cast<std::size_t>(frame)], kFrameSeconds);
    QCOMPARE(mFixture->clock.waits[10], 0.5);
    QCOMPARE(mFixture->clock.waits[11], 0.5);
    QCOMPARE(gintBoard[3][4], 1);
    int stones = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            stones += gintBoard[x][y] > 0;
    // Four stones at the start and one from each side make six; reversals change colours, not the
    // count.
    QCOMPARE(stones, 6);
    verifyCellsMatchGrid();
    QCOMPARE(status(), kRedTurn);
    QCOMPARE(mBoard->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(Cells(mBoard)->cellsEnabled());

    item("Menu_File_Stop")->trigger();
    QCOMPARE(status(), QString());
    QVERIFY(item("Menu_File_Start")->isEnabled());
    QVERIFY(!item("Menu_File_Stop")->isEnabled());
    QVERIFY(item("Menu_Setting_Player_Type2")->isEnabled());
    QVERIFY(!Cells(mBoard)->cellsEnabled());
    // Stopping lays out the starting position again, so the stone just played is gone from the
    // grid and the display.
    QCOMPARE(cell(27)->picture(), StonePicture::None);
    verifyCellsMatchGrid();
}

void TestBoardWindow::twoPlayersTakeTurns()
{
    // The player type has to be picked before the start, since its items are disabled while a game
    // runs.
    item("Menu_Setting_Player_Type3")->trigger();
    QVERIFY(item("Menu_Setting_Player_Type3")->isChecked());
    QVERIFY(!item("Menu_Setting_Player_Type1")->isChecked());
    item("Menu_File_Start")->trigger();
    click(27);
    QCOMPARE(status(), kWhiteTurn);
    // Red at (3, 4) closes the white stone at (4, 4) against the red one at (5, 4).
    QCOMPARE(cell(28)->picture(), StonePicture::MarkRed);
    click(19); // (3, 3): white closes (4, 4) against (5, 5)
    QCOMPARE(status(), kRedTurn);
    QCOMPARE(cell(28)->picture(), StonePicture::MarkWhite);
    QCOMPARE(cell(19)->picture(), StonePicture::MarkWhite);
    verifyCellsMatchGrid();
}

void TestBoardWindow::illegalMoveBox()
{
    item("Menu_File_Start")->trigger();
    const Grid before = gintBoard;
    // The watcher must be in place before the click, because the box has come and gone by the time
    // the click returns.
    MessageBoxWatcher watcher;
    // The corner touches none of the four starting stones, so a stone there closes nothing and is
    // refused.
    click(1);
    QCOMPARE(watcher.seen.size(), std::size_t(1));
    const MessageBoxWatcher::Seen &box = watcher.seen[0];
    QCOMPARE(box.title, QStringLiteral("Tekkoro"));
    QCOMPARE(box.text, QStringLiteral("入力箇所が不適切です．"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A refused click costs nothing: the grid is untouched and it is still red's turn.
    QCOMPARE(gintBoard, before);
    QCOMPARE(status(), kRedTurn);
    QVERIFY(Cells(mBoard)->cellsEnabled());
    QCOMPARE(mBoard->cursor().shape(), Qt::ArrowCursor);
}

void TestBoardWindow::passBannerThenResultBox()
{
    item("Menu_Setting_Player_Type3")->trigger();
    item("Menu_File_Start")->trigger();
    // After red takes (1, 3) white has no move while red still has (3, 1).
    SetPosition({{1, 1, 1}, {1, 2, 2}, {2, 1, 2}});
    // Red at (1, 3) closes (1, 2) against (1, 1). White is left with (2, 1) alone and no line on
    // which it could close a red stone.
    click(17);
    frmMsgBoard *banner = frmMsgBoard::loaded();
    QVERIFY(banner);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->message(), QStringLiteral("後手(白)が手詰まりです．"));
    QCOMPARE(banner->showTime(), 2000);
    // White is passed over, so the turn text names red again and the cells stay open for red.
    QCOMPARE(status(), kRedTurn);
    QVERIFY(Cells(mBoard)->cellsEnabled());

    MessageBoxWatcher watcher;
    // Red at (3, 1) closes (2, 1) against (1, 1). That leaves five red stones and no white one, so
    // neither side can move and the game ends well short of a full board.
    click(3);
    QCOMPARE(watcher.seen.size(), std::size_t(1));
    const MessageBoxWatcher::Seen &box = watcher.seen[0];
    QCOMPARE(box.title, QStringLiteral("Tekkoro"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text,
        QStringLiteral("*** ゲーム終了 ***\n\n結果\n先手(赤)： 5個．\n後手(白)： 0個．\n\n"
                       "先手(赤)の勝利です．"));
    // Stopped again: the starting position, no text, locked cells.
    QCOMPARE(status(), QString());
    QCOMPARE(cell(29)->picture(), StonePicture::MarkRed);
    QCOMPARE(cell(3)->picture(), StonePicture::None);
    QVERIFY(!Cells(mBoard)->cellsEnabled());
    QVERIFY(item("Menu_File_Start")->isEnabled());
    verifyCellsMatchGrid();
}

// The columns say which ports are already held when the window is made. The last row expects both
// lines in one box.
void TestBoardWindow::boxNamesEachPortThatCouldNotBeBound_data()
{
    QTest::addColumn<bool>("receiveTaken");
    QTest::addColumn<bool>("sendTaken");
    QTest::newRow("receiving port") << true << false;
    QTest::newRow("sending port") << false << true;
    QTest::newRow("both") << true << true;
}

// Another program holds the port: the player is told which, and that local play still works.
void TestBoardWindow::boxNamesEachPortThatCouldNotBeBound()
{
    QFETCH(bool, receiveTaken);
    QFETCH(bool, sendTaken);
    // The fixture's first window is given up before the second is made, and the pointer to it is
    // cleared first.
    mBoard = nullptr;
    mFixture->window.reset();
    QUdpSocket receiveHolder;
    QUdpSocket sendHolder;
    LanPorts ports = LanPorts::anyFree();
    QString lines;
    // The tuples carry pointers, so writing through port changes ports itself. Receive comes
    // before send, which is also the order of the lines expected in the box.
    for (auto [taken, holder, port] : {std::tuple {receiveTaken, &receiveHolder, &ports.receive},
             std::tuple {sendTaken, &sendHolder, &ports.send}}) {
        if (!taken)
            continue;
        // Port 0 lets the system pick a free port, and DontShareAddress makes a second bind to it
        // fail. The holders are locals of the test, so the ports stay taken until it ends.
        QVERIFY(holder->bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
        *port = holder->localPort();
        lines += QStringLiteral("UDP ポート %1 はほかのプログラムが使っています．\n").arg(*port);
    }
    MessageBoxWatcher watcher;
    // What lies under the box while it is up: the board, shown, with its starting stones drawn.
    bool boardShown = false;
    bool stonesDrawn = false;
    // Runs while the box is up. It searches the top-level widgets because mBoard is still null
    // while the window is being constructed, and a box shown too early has to be handled as well.
    watcher.onShown = [&](QMessageBox *) {
        const auto boards = QApplication::topLevelWidgets();
        const auto it = std::find_if(boards.begin(), boards.end(),
            [](QWidget *w) { return qobject_cast<frmBoard *>(w) != nullptr; });
        // Leaves both flags false, so the checks after the box fail.
        if (it == boards.end())
            return;
        boardShown = (*it)->isVisible();
        auto *red = (*it)->findChild<BoardCell *>(QStringLiteral("picBoard29"));
        auto *empty = (*it)->findChild<BoardCell *>(QStringLiteral("picBoard1"));
        // Cell 29 starts with a red stone and cell 1 starts empty, so equal images would mean that
        // the stones were not drawn yet.
        stonesDrawn = red && empty && red->grab().toImage() != empty->grab().toImage();
    };
    mFixture->window = std::make_unique<frmBoard>(nullptr, ports);
    mBoard = mFixture->window.get();
    // The box may come only after show(); one raised by the constructor would stand in front of no
    // board.
    QVERIFY2(watcher.seen.empty(), "the box came up while the window was being made");
    mBoard->show();
    // The box may come up some time after show() returns, so this keeps the event loop running
    // until it has been seen.
    QTRY_COMPARE(watcher.seen.size(), std::size_t(1));
    QVERIFY(boardShown);
    QVERIFY(stonesDrawn);
    const MessageBoxWatcher::Seen &box = watcher.seen[0];
    QCOMPARE(box.title, QStringLiteral("Tekkoro"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text,
        QStringLiteral("LAN対戦の準備ができませんでした．\n") + lines
            + QStringLiteral("\nLAN対戦はできませんが，このコンピュータでの対戦はできます．"));
    // Local play goes on.
    item("Menu_Setting_Player_Type3")->trigger();
    item("Menu_File_Start")->trigger();
    click(27);
    QCOMPARE(status(), kWhiteTurn);
    // Still the one box from before: starting and playing a local game does not bring the port
    // message back.
    QCOMPARE(watcher.seen.size(), std::size_t(1));
}

void TestBoardWindow::setStoneShowsPictures_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("empty") << 2 << 0 << int(StonePicture::None);
    QTest::newRow("red") << 0 << 1 << int(StonePicture::MarkRed);
    QTest::newRow("white over red") << 1 << 2 << int(StonePicture::MarkWhite);
    // The grid takes the -1, but the picture stays as it was, here the white stone.
    QTest::newRow("wall keeps the picture") << 2 << -1 << int(StonePicture::MarkWhite);
}

void TestBoardWindow::setStoneShowsPictures()
{
    QFETCH(int, start);
    QFETCH(int, value);
    QFETCH(int, shown);
    // The first value is set before the signal is connected, so painted holds only what the second
    // call draws. (2, 2) is cell 10.
    SetStone(2, 2, static_cast<std::int16_t>(start));
    std::vector<StonePicture> painted;
    connect(cell(10), &BoardCell::painted, this,
        [&painted](StonePicture picture) { painted.push_back(picture); });
    SetStone(2, 2, static_cast<std::int16_t>(value));
    QCOMPARE(gintBoard[2][2], value);
    QCOMPARE(cell(10)->picture(), StonePicture(shown));
    // A wall leaves the picture alone, so no painting is expected in that row.
    if (value != -1) {
        // Painted during the yield that ends SetStone.
        QVERIFY(!painted.empty());
        QCOMPARE(painted.back(), StonePicture(shown));
    }
}

// Frame 1 is the red end and frame 9 the white end, so a turn to red runs through them backwards.
void TestBoardWindow::turnStonePaintsEveryFrameInOrder_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("frames");
    QTest::newRow("to red") << 2 << 1 << QList<int> {9, 8, 7, 6, 5, 4, 3, 2, 1};
    QTest::newRow("to white") << 1 << 2 << QList<int> {1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void TestBoardWindow::turnStonePaintsEveryFrameInOrder()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, frames);
    SetStone(6, 3, static_cast<std::int16_t>(from));
    BoardCell *target = cell(22);
    // Paintings and waits go into one list, which shows their order against each other as well as
    // their number.
    QStringList events;
    connect(target, &BoardCell::painted, this, [&events](StonePicture picture) {
        // A stone picture is the image of the end frame on its side.
        const int frame = picture == StonePicture::MarkRed ? 1
            : picture == StonePicture::MarkWhite           ? 9
                                                 : int(picture) - int(StonePicture::Frame1) + 1;
        events << QString::number(frame);
    });
    // Forgets whatever setting up the stone recorded, so that the count at the end is TurnStone's
    // alone.
    mFixture->clock.waits.clear();
    bool gridAheadOfFrames = true;
    mFixture->clock.onWait = [&](double) {
        events << QStringLiteral("wait");
        // Stays true only if the grid already holds the new value at every wait, the first
        // included: the grid changes before the animation, not after it.
        gridAheadOfFrames = gridAheadOfFrames && gintBoard[6][3] == to;
    };
    TurnStone(6, 3, static_cast<std::int16_t>(to));
    // The hook refers to locals of this function and the clock outlives them, so it must not stay
    // set.
    mFixture->clock.onWait = nullptr;

    QStringList expected;
    // Each frame is painted after its own wait, so a turn to white gives wait, 1, wait, 2 and so
    // on up to 9: eighteen entries.
    for (int frame : frames)
        expected << QStringLiteral("wait") << QString::number(frame);
    // A repaint of the last frame may follow in the closing yield.
    while (events.size() > expected.size() && events.last() == expected.last())
        events.removeLast();
    QCOMPARE(events, expected);
    QVERIFY(gridAheadOfFrames);
    QCOMPARE(mFixture->clock.waits, std::vector<double>(9, kFrameSeconds));
    // It ends on the picture SetStone shows for the same value.
    QCOMPARE(RenderStonePicture(target->picture()), RenderStonePicture(PictureOfValue(to)));
}

void TestBoardWindow::viewtopTogglesInPlace()
{
    QAction *viewtop = item("Menu_Setting_Viewtop");
    // The handle, id and geometry are noted before the first toggle. Setting flags through the
    // widget can hide it or make a new native window, and the comparisons in the loop would show
    // either.
    QWindow *window = mBoard->windowHandle();
    const QRect geometry = mBoard->geometry();
    const WId id = mBoard->winId();
    // The option is on after load, so the first trigger turns it off. Three rounds cover both
    // directions and a repeat.
    for (bool expected : {false, true, false}) {
        viewtop->trigger();
        QCOMPARE(gblnViewTop, expected);
        QCOMPARE(viewtop->isChecked(), expected);
        QCOMPARE(window->flags().testFlag(Qt::WindowStaysOnTopHint), expected);
        QCOMPARE(mBoard->windowHandle(), window);
        QCOMPARE(mBoard->winId(), id);
        QVERIFY(mBoard->isVisible());
        QCOMPARE(mBoard->geometry(), geometry);
    }
}

void TestBoardWindow::closingEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("menu item") << QStringLiteral("menu");
    QTest::newRow("close request") << QStringLiteral("close");
    QTest::newRow("during a computer move") << QStringLiteral("busy");
    QTest::newRow("under a message box") << QStringLiteral("box");
}

void TestBoardWindow::closingEndsTheProgram()
{
    QFETCH(QString, how);
    if (how == QLatin1String("menu")) {
        item("Menu_File_End")->trigger();
    } else if (how == QLatin1String("close")) {
        mBoard->close();
    } else if (how == QLatin1String("busy")) {
        // The player goes second here, so the computer moves first and its waits come inside the
        // start action itself.
        item("Menu_Setting_Player_Type2")->trigger();
        mFixture->clock.onWait = [this](double) {
            // The fixture records the exit and the program runs on, so further waits follow; the
            // test asks to close only until an exit is recorded.
            if (mFixture->exits.empty())
                mBoard->close();
        };
        item("Menu_File_Start")->trigger();
        mFixture->clock.onWait = nullptr;
        // Shows that the computer's move did reach a wait, and so that the close request came in
        // the middle of it.
        QVERIFY(!mFixture->clock.waits.empty());
    } else {
        item("Menu_File_Start")->trigger();
        bool boxOpen = false;
        // click(1) below does not return while the box is up, so the close request is queued first
        // and runs from the box's own event loop.
        QTimer::singleShot(20, this, [&] {
            QMessageBox *box = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && qobject_cast<QMessageBox *>(widget))
                    box = qobject_cast<QMessageBox *>(widget);
            boxOpen = box != nullptr;
            mBoard->close();
            // The box must still be answered after the close request, or click(1) would never
            // return.
            if (box)
                box->button(QMessageBox::Ok)->click();
        });
        click(1);
        QVERIFY(boxOpen);
    }
    // Every way of closing must end in exactly one exit, with code 0; a second request on the way
    // out would make the list longer.
    QCOMPARE(mFixture->exits, std::vector<int>({0}));
}

QTEST_MAIN(TestBoardWindow)
#include "test_board_window.moc"
