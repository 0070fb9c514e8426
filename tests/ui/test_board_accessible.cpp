// SPDX-License-Identifier: MIT
// The board as assistive technology reads it through QAccessible: a table of 8 x 8 named
// cells that follow every move, the notifications a screen reader says, the status text and the
// banner's text. (The offscreen platform delivers no accessibility events; the AT-SPI test in
// tests/e2e listens to those.)
#include "board.h"
#include "board_cells.h"
#include "message_box_watcher.h"
#include "player_types.h"
#include "shown_board.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// The name a cell must have for the square's grid value.
QString ExpectedName(int index)
{
    // ConvertPos with mode 2 turns the index into x and y, both counted from 1 with row 1 at the
    // bottom: 28 gives (4, 4) and 27 gives (3, 4).
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t i = static_cast<std::int16_t>(index);
    ConvertPos(x, y, i, 2);
    const std::int16_t value = gintBoard[x][y];
    // Any value other than 0, 1 and 2 counts as a wall.
    const QString content = value == 1 ? QStringLiteral("赤")
        : value == 2                   ? QStringLiteral("白")
        : value == 0                   ? QStringLiteral("空き")
                                       : QStringLiteral("壁");
    return QStringLiteral("%1 の %2、%3").arg(x).arg(y).arg(content);
}

} // namespace

class TestBoardAccessible : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boardIsATableOfNamedCells_data();
    void boardIsATableOfNamedCells();
    void namesFollowEveryMove();
    void focusCellIsTheFocusedChild();
    void turnCycleIsSaidAsOneNotification();
    void peersReplyIsSaidAsTheComputersIs();
    void pressActionPlaysTheCell_data();
    void pressActionPlaysTheCell();
    void statusTextIsNamed();
    void bannerTextIsNamed();

private:
    QAccessibleInterface *boardInterface() const
    {
        return QAccessible::queryAccessibleInterface(Cells(mBoard));
    }
    QAction *item(const char *name) const
    {
        return mBoard->findChild<QAction *>(QLatin1String(name));
    }
    // Every cell's name, read through the table in screen order, against the grid.
    void verifyNamesMatchGrid()
    {
        QAccessibleTableInterface *table = boardInterface()->tableInterface();
        QVERIFY(table);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                QAccessibleInterface *cell = table->cellAt(row, column);
                QVERIFY(cell);
                const int index = (7 - row) * 8 + column + 1;
                QCOMPARE(cell->text(QAccessible::Name), ExpectedName(index));
                QCOMPARE(boardInterface()->child(row * 8 + column), cell);
            }
    }
    // The texts of the notifications shown, as a screen reader is told them.
    QStringList shownNotices() const
    {
        QStringList said;
        for (QWidget *notice : mBoard->findChildren<QWidget *>(QStringLiteral("spokenNotice")))
            if (notice->isVisible()) {
                QAccessibleInterface *face = QAccessible::queryAccessibleInterface(notice);
                if (face->role() == QAccessible::Notification)
                    said << face->text(QAccessible::Name);
            }
        return said;
    }
    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestBoardAccessible::init()
{
    // QtTest calls this before every data row, so no row inherits the pattern, player type or
    // focus cell left by another.
    mFixture = std::make_unique<ShownBoard>();
    QVERIFY(mFixture->open());
    mBoard = mFixture->window.get();
}

void TestBoardAccessible::cleanup()
{
    mBoard = nullptr;
    mFixture.reset();
}

void TestBoardAccessible::boardIsATableOfNamedCells_data()
{
    QTest::addColumn<int>("pattern");
    QTest::addColumn<QStringList>("samples"); // index=name
    QTest::newRow("normal") << 1
                            << QStringList {QStringLiteral("1=1 の 1、空き"),
                                   QStringLiteral("28=4 の 4、白"), QStringLiteral("29=5 の 4、赤"),
                                   QStringLiteral("64=8 の 8、空き")};
    QTest::newRow("corners walled")
        << 2
        << QStringList {QStringLiteral("1=1 の 1、壁"), QStringLiteral("8=8 の 1、壁"),
               QStringLiteral("2=2 の 1、空き"), QStringLiteral("64=8 の 8、壁")};
    QTest::newRow("beside the corners walled")
        << 3 << QStringList {QStringLiteral("2=2 の 1、壁"), QStringLiteral("1=1 の 1、空き")};
}

void TestBoardAccessible::boardIsATableOfNamedCells()
{
    QFETCH(int, pattern);
    QFETCH(QStringList, samples);
    item(QStringLiteral("Menu_Setting_Pattern_Type%1").arg(pattern).toLatin1().constData())
        ->trigger();
    QAccessibleInterface *board = boardInterface();
    QVERIFY(board);
    QCOMPARE(board->role(), QAccessible::Grouping);
    QCOMPARE(board->childCount(), 64);
    QAccessibleTableInterface *table = board->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 8);
    QCOMPARE(table->columnCount(), 8);
    verifyNamesMatchGrid();
    for (const QString &sample : samples) {
        const int index = sample.section(QLatin1Char('='), 0, 0).toInt();
        QAccessibleInterface *cell
            = QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(index));
        QCOMPARE(cell->text(QAccessible::Name), sample.section(QLatin1Char('='), 1));
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->parent(), board);
        QAccessibleTableCellInterface *place = cell->tableCellInterface();
        QVERIFY(place);
        QCOMPARE(place->rowIndex(), 7 - (index - 1) / 8);
        QCOMPARE(place->columnIndex(), (index - 1) % 8);
        QCOMPARE(board->indexOfChild(cell), place->rowIndex() * 8 + place->columnIndex());
        // A wall stays in the table, not left out as an invisible object.
        QVERIFY(!cell->state().invisible);
    }
}

void TestBoardAccessible::namesFollowEveryMove()
{
    item("Menu_Setting_Player_Type1")->trigger(); // against the computer
    item("Menu_File_Start")->trigger();
    verifyNamesMatchGrid();
    const Grid before = gintBoard;
    // Names agree with the grid at every pause of the move and the computer's reply, except on
    // the one cell whose reversal is still to be shown.
    int pauses = 0;
    mFixture->clock.onWait = [&](double seconds) {
        if (seconds < 0.5)
            return; // a frame of a reversal
        ++pauses;
        int unlike = 0;
        for (int index = 1; index <= 64; ++index)
            unlike += QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(index))
                          ->text(QAccessible::Name)
                != ExpectedName(index);
        QVERIFY(unlike <= 1);
    };
    QTest::keyClick(Cells(mBoard), Qt::Key_Left);
    QTest::keyClick(Cells(mBoard), Qt::Key_Space); // red (3, 4), then the computer's reply
    mFixture->clock.onWait = nullptr;
    QVERIFY(pauses >= 3);
    QVERIFY(gintBoard != before);
    QCOMPARE(
        QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(27))->text(QAccessible::Name),
        QStringLiteral("3 の 4、赤"));
    verifyNamesMatchGrid();

    // Stopping lays out the starting position again; the names follow.
    item("Menu_File_Stop")->trigger();
    verifyNamesMatchGrid();
    // A new pattern hides cells: they are named walls.
    item("Menu_Setting_Pattern_Type4")->trigger();
    verifyNamesMatchGrid();
    QCOMPARE(
        QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(10))->text(QAccessible::Name),
        QStringLiteral("2 の 2、壁"));
}

// Orca speaks a notification when it is shown: one per turn cycle, once the cycle has ended.
// While the board is locked no cell reports itself disabled (64 state changes a lock).
void TestBoardAccessible::turnCycleIsSaidAsOneNotification()
{
    item("Menu_File_Start")->trigger();
    QTRY_COMPARE(shownNotices(), QStringList {QStringLiteral("先手(赤)の番です．")});
    int lockedWaits = 0;
    mFixture->clock.onWait = [&](double) {
        for (int index = 1; index <= 64; ++index)
            QVERIFY(Cells(mBoard)->cell(index)->isEnabled());
        lockedWaits += !Cells(mBoard)->cellsEnabled();
    };
    QTest::keyClick(Cells(mBoard), Qt::Key_Left);
    QTest::keyClick(Cells(mBoard), Qt::Key_Space); // red (3, 4), then the computer's reply
    mFixture->clock.onWait = nullptr;
    QVERIFY(lockedWaits > 0);
    QTRY_COMPARE(shownNotices().size(), 2);
    const QString said = shownNotices().filter(QStringLiteral("置き")).value(0);
    QVERIFY2(
        said.startsWith(QStringLiteral("先手(赤)が 3 の 4 に置き、1個返しました．後手(白)が ")),
        qPrintable(said));
    QVERIFY2(said.endsWith(QStringLiteral("個返しました．先手(赤)の番です．")), qPrintable(said));
    QCOMPARE(said.count(QStringLiteral("の番です")), 1);
}

// In a LAN match the player's move is said when the board waits for the peer, and the peer's
// reply, when it comes, as the computer's would be: place, count and whose turn.
void TestBoardAccessible::peersReplyIsSaidAsTheComputersIs()
{
    mBoard->controller().startMatch(kMatchMovingFirst, 1);
    QTRY_VERIFY(shownNotices().contains(QStringLiteral("先手(赤)の番です．")));
    QTest::keyClick(Cells(mBoard), Qt::Key_Left);
    QTest::keyClick(Cells(mBoard), Qt::Key_Space); // red (3, 4); then the board waits
    QTRY_VERIFY2(shownNotices().contains(
                     QStringLiteral("先手(赤)が 3 の 4 に置き、1個返しました．後手(白)の番です．")),
        qPrintable(shownNotices().join(QLatin1Char('|'))));
    // White's reply at (3, 5) turns red's (4, 5).
    mBoard->controller().receiveMove(35);
    QTRY_VERIFY2(shownNotices().contains(
                     QStringLiteral("後手(白)が 3 の 5 に置き、1個返しました．先手(赤)の番です．")),
        qPrintable(shownNotices().join(QLatin1Char('|'))));
    QCOMPARE(shownNotices().filter(QStringLiteral("置き")).size(), 2);
}

void TestBoardAccessible::focusCellIsTheFocusedChild()
{
    QAccessibleInterface *board = boardInterface();
    QVERIFY(Cells(mBoard)->hasFocus());
    QCOMPARE(board->focusChild()->text(QAccessible::Name), QStringLiteral("4 の 4、白"));
    QTest::keyClick(Cells(mBoard), Qt::Key_Up);
    QAccessibleInterface *focused = board->focusChild();
    QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("4 の 5、赤"));
    QVERIFY(focused->state().focused);
    QVERIFY(!QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(28))->state().focused);
}

void TestBoardAccessible::pressActionPlaysTheCell_data()
{
    QTest::addColumn<int>("pattern");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name"); // of the cell afterwards
    QTest::addColumn<QString>("status"); // afterwards
    QTest::addColumn<QString>("box"); // the text of the one box shown, if any
    // A refused press leaves the turn with red, so the rows for refused squares expect this status
    // again.
    const QString red = QStringLiteral("先手(赤)の番です．");
    QTest::newRow("a legal square") << 1 << true << 27 << QStringLiteral("3 の 4、赤")
                                    << QStringLiteral("後手(白)の番です．") << QString();
    QTest::newRow("a square that closes no run") << 1 << true << 1 << QStringLiteral("1 の 1、空き")
                                                 << red << QStringLiteral("入力箇所が不適切です．");
    QTest::newRow("a taken square") << 1 << true << 28 << QStringLiteral("4 の 4、白") << red
                                    << QStringLiteral("入力箇所が不適切です．");
    // A wall is passed over silently, unlike a taken square, which brings up the box.
    QTest::newRow("a wall") << 2 << true << 1 << QStringLiteral("1 の 1、壁") << red << QString();
    QTest::newRow("the board before a game")
        << 1 << false << 27 << QStringLiteral("3 の 4、空き") << QString() << QString();
}

// A screen reader's "press" on a cell is a click on it: the same move, box or nothing.
void TestBoardAccessible::pressActionPlaysTheCell()
{
    QFETCH(int, pattern);
    QFETCH(bool, started);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(QString, box);
    item(QStringLiteral("Menu_Setting_Pattern_Type%1").arg(pattern).toLatin1().constData())
        ->trigger();
    item("Menu_Setting_Player_Type3")->trigger();
    if (started)
        item("Menu_File_Start")->trigger();
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(Cells(mBoard)->cell(index));
    QAccessibleActionInterface *actions = cell->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
    MessageBoxWatcher watcher;
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(50);
    QCOMPARE(cell->text(QAccessible::Name), name);
    QCOMPARE(StatusLabel(mBoard)->text(), status);
    QCOMPARE(watcher.seen.size(), std::size_t(box.isEmpty() ? 0 : 1));
    if (!box.isEmpty())
        QCOMPARE(watcher.seen[0].text, box);
    verifyNamesMatchGrid();
}

void TestBoardAccessible::statusTextIsNamed()
{
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(StatusLabel(mBoard));
    QVERIFY(label);
    QCOMPARE(label->parent()->role(), QAccessible::StatusBar);
    item("Menu_File_Start")->trigger();
    QCOMPARE(label->text(QAccessible::Name), QStringLiteral("先手(赤)の番です．"));
    item("Menu_File_Stop")->trigger();
    QCOMPARE(label->text(QAccessible::Name), QString());
}

void TestBoardAccessible::bannerTextIsNamed()
{
    frmMsgBoard::showText(mBoard, QStringLiteral("先手(赤)が手詰まりです．"), 2000);
    QAccessibleInterface *banner = QAccessible::queryAccessibleInterface(frmMsgBoard::loaded());
    QVERIFY(banner);
    QCOMPARE(banner->text(QAccessible::Name), QStringLiteral("先手(赤)が手詰まりです．"));
    frmMsgBoard::showDefault(mBoard);
    // The banner's interface was fetched before this change and is not queried again, so it must
    // report the new text by itself.
    frmMsgBoard::loaded()->setMessage(QStringLiteral("後手(白)が手詰まりです．"));
    QCOMPARE(banner->text(QAccessible::Name), QStringLiteral("後手(白)が手詰まりです．"));
}

QTEST_MAIN(TestBoardAccessible)
#include "test_board_accessible.moc"
