// SPDX-License-Identifier: MIT
// What a screen reader is given to say over a whole game on the board window: every notice as
// it is shown (a screen reader speaks a notification at its showing), in order with the boxes,
// from the first turn to the result. The moves are the player's; what each should say is worked
// out from the grid before and after it, not from the window.
#include "board.h"
#include "game_texts.h"
#include "message_box.h"
#include "message_box_watcher.h"
#include "shown_board.h"

#include <QAccessible>
#include <QtTest>

#include <memory>

namespace {

constexpr std::int16_t kRed = 1;
constexpr std::int16_t kWhite = 2;

QString FromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

bool CanMove(std::int16_t side)
{
    for (std::int16_t x = 1; x <= 8; ++x)
        for (std::int16_t y = 1; y <= 8; ++y)
            if (gintBoard[x][y] == 0 && CountReverse(x, y, side, 3 - side) > 0)
                return true;
    return false;
}

// The first square in index order where `side` may play; 0 when there is none.
int FirstLegalIndex(std::int16_t side)
{
    for (int index = 1; index <= 64; ++index) {
        const auto x = std::int16_t((index - 1) % 8 + 1);
        const auto y = std::int16_t((index - 1) / 8 + 1);
        if (gintBoard[x][y] == 0 && CountReverse(x, y, side, 3 - side) > 0)
            return index;
    }
    return 0;
}

int Count(const Grid &grid, std::int16_t value)
{
    int count = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            count += grid[x][y] == value;
    return count;
}

// Records, in order, the name of each notice as it is shown and the text of each box.
class Heard final : public QObject
{
public:
    explicit Heard(QWidget *window)
    {
        for (QWidget *notice : window->findChildren<QWidget *>(QStringLiteral("spokenNotice")))
            notice->installEventFilter(this);
        mBoxes.onShown = [this](QMessageBox *box) {
            lines << QStringLiteral("box: ") + box->text();
            gridAtBox = gintBoard;
            ++boxes;
        };
    }
    QStringList lines;
    int notices = 0;
    int boxes = 0;
    Grid gridAtBox {};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(watched);
            if (face && face->role() == QAccessible::Notification) {
                lines << face->text(QAccessible::Name);
                ++notices;
            }
        }
        return false;
    }

private:
    MessageBoxWatcher mBoxes;
};

} // namespace

class TestBoardSpeech : public QObject
{
    Q_OBJECT

private slots:
    void wholeGameIsSaidMoveByMove();
};

// Two players at this computer, each taking the first square it may: sixty moves, white and
// red each made to pass on the way, one square refused, then the result.
void TestBoardSpeech::wholeGameIsSaidMoveByMove()
{
    ShownBoard fixture;
    QVERIFY(fixture.open());
    frmBoard *board = fixture.window.get();
    board->findChild<QAction *>(QStringLiteral("Menu_Setting_Player_Type3"))->trigger();
    Heard heard(board);
    QStringList expected;

    board->findChild<QAction *>(QStringLiteral("Menu_File_Start"))->trigger();
    expected << FromUtf8(TurnText(kRed));
    std::int16_t side = kRed;
    int moves = 0;
    int passes = 0;
    bool refused = false;
    for (;;) {
        QTRY_VERIFY(Cells(board)->cellsEnabled());
        // Said so far is all that should be: nothing is still waiting to be said.
        QTRY_COMPARE(heard.lines.size(), expected.size());
        QCOMPARE(heard.lines, expected);
        if (moves == 7 && !refused) {
            // A taken square: the box, and nothing said around it.
            refused = true;
            QTest::mouseClick(Cells(board)->cell(28), Qt::LeftButton);
            expected << QStringLiteral("box: ") + FromUtf8(kIllegalMoveText);
            continue;
        }
        const int index = FirstLegalIndex(side);
        QVERIFY(index > 0);
        const auto x = std::int16_t((index - 1) % 8 + 1);
        const auto y = std::int16_t((index - 1) / 8 + 1);
        const Grid before = gintBoard;
        const int boxes = heard.boxes;
        QTest::mouseClick(Cells(board)->cell(index), Qt::LeftButton);
        ++moves;
        // The last move's cycle shows the result and stops the game, which lays out the start
        // again, before the click returns: the board as the box saw it.
        const bool ended = heard.boxes > boxes;
        const Grid after = ended ? heard.gridAtBox : gintBoard;
        int turned = 0;
        for (int i = 1; i <= 8; ++i)
            for (int j = 1; j <= 8; ++j)
                turned += before[i][j] == 3 - side && after[i][j] == side;
        QVERIFY(turned > 0);
        const QString line = FromUtf8(MoveText(side, x, y, turned));
        const std::int16_t other = 3 - side;
        if (ended) {
            // The last move before the box, whose text a screen reader reads itself; no turn.
            expected << line
                     << QStringLiteral("box: ")
                    + MessageBoxText(
                        FromUtf8(ResultText(Count(after, kRed), Count(after, kWhite))));
            break;
        }
        if (CanMove(other)) {
            expected << line + FromUtf8(TurnText(other));
            side = other;
        } else {
            QVERIFY(CanMove(side));
            ++passes;
            expected << line + FromUtf8(PassText(other)) + FromUtf8(TurnText(side));
        }
    }
    // Nothing more once the game is over: the next thing said is the next game's first turn.
    board->findChild<QAction *>(QStringLiteral("Menu_File_Start"))->trigger();
    expected << FromUtf8(TurnText(kRed));
    QTRY_COMPARE(heard.lines.size(), expected.size());
    QCOMPARE(heard.lines, expected);
    // The game was one to check: a full board, passes on the way.
    QCOMPARE(moves, 60);
    QVERIFY(passes >= 2);
    QVERIFY(heard.notices > 5);
}

QTEST_MAIN(TestBoardSpeech)
#include "test_board_speech.moc"
