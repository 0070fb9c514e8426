// SPDX-License-Identifier: MIT
// Playing the board with the keyboard: the focus cell, its mark, and moves made by Space or
// Enter exactly as by a click, on the board window and in a network match.
#include "board.h"
#include "board_cells.h"
#include "message_box_watcher.h"
#include "peer_message.h"
#include "peer_session.h"
#include "shown_board.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

constexpr QRgb kMarkYellow = 0xffffff00;

// What a move left behind, to compare a keyboard move with a click.
struct Outcome
{
    Grid grid {};
    QString status;
    std::vector<QString> boxes;
    QStringList sent;
    bool operator==(const Outcome &) const = default;
};

QImage Opaque(QImage image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// Number of cells whose inside differs from the picture they hold.
QStringList CellsUnlikeTheirPictures(BoardCells *board)
{
    const QImage shot = Opaque(board->grab().toImage());
    QStringList unlike;
    for (int index = 1; index <= 64; ++index) {
        BoardCell *c = board->cell(index);
        if (c->isHidden())
            continue;
        const QRect inside(c->pos() + QPoint(1, 1), QSize(kPictureSize, kPictureSize));
        if (shot.copy(inside) != Opaque(RenderStonePicture(c->picture())))
            unlike << QString::number(index);
    }
    return unlike;
}

int CountColour(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) | 0xff000000) == colour;
    return count;
}

void SaveArtefact(const QImage &image, const char *name)
{
    QDir().mkpath(QStringLiteral(TEKKORO_ARTEFACTS));
    image.save(QStringLiteral(TEKKORO_ARTEFACTS "/") + QLatin1String(name));
}

// The peer of a network match, on loopback: records what the board sends.
class FakePeer final : public QObject
{
public:
    FakePeer()
    {
        mSocket.bind(QHostAddress::LocalHost, 0);
        connect(&mSocket, &QUdpSocket::readyRead, this, [this] {
            while (mSocket.hasPendingDatagrams())
                received << QString::fromUtf8(mSocket.receiveDatagram().data());
        });
    }
    quint16 port() const { return mSocket.localPort(); }
    QStringList received;

private:
    QUdpSocket mSocket;
};

} // namespace

class TestBoardKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void arrowsMoveTheFocusCell_data();
    void arrowsMoveTheFocusCell();
    void keysPlayAsAClick_data();
    void keysPlayAsAClick();
    void heldKeys_data();
    void heldKeys();
    void lockedBoardIgnoresKeys_data();
    void lockedBoardIgnoresKeys();
    void networkMoveByKeysSendsThePut_data();
    void networkMoveByKeysSendsThePut();
    void focusMarkOnlyAfterArrowKeys();
    void focusMarkAtEveryPixelRatio_data();
    void focusMarkAtEveryPixelRatio();
    void menusKeepTheirMnemonics();

private:
    void makeBoard(LanPorts ports = LanPorts::anyFree());
    void keys(const QList<Qt::Key> &sequence)
    {
        for (Qt::Key key : sequence)
            QTest::keyClick(Cells(mBoard), key);
    }
    BoardCells *board() const { return Cells(mBoard); }
    QString status() const { return StatusLabel(mBoard)->text(); }
    QAction *item(const char *name) const
    {
        return mBoard->findChild<QAction *>(QLatin1String(name));
    }
    // Plays the cell by `how` ("click" or a key name) with every box caught and closed.
    Outcome play(const QString &how, int index, FakePeer *peer = nullptr);

    std::unique_ptr<ShownBoard> mFixture;
    frmBoard *mBoard = nullptr;
};

void TestBoardKeyboard::init()
{
    mFixture = std::make_unique<ShownBoard>();
}

void TestBoardKeyboard::makeBoard(LanPorts ports)
{
    QVERIFY(mFixture->open(ports));
    mBoard = mFixture->window.get();
    QVERIFY(board()->hasFocus());
}

void TestBoardKeyboard::cleanup()
{
    mBoard = nullptr;
    mFixture.reset();
    gstrCompName.clear();
}

Outcome TestBoardKeyboard::play(const QString &how, int index, FakePeer *peer)
{
    MessageBoxWatcher watcher;
    const qsizetype sentBefore = peer ? peer->received.size() : 0;
    if (how == QLatin1String("click")) {
        QTest::mouseClick(board()->cell(index), Qt::LeftButton);
    } else {
        // From wherever the focus cell is, along the row and the column to the cell.
        const int x = (index - 1) % 8 + 1;
        const int y = (index - 1) / 8 + 1;
        for (int step = 0; step < 8; ++step) {
            const int fx = (board()->focusIndex() - 1) % 8 + 1;
            const int fy = (board()->focusIndex() - 1) / 8 + 1;
            if (fx != x)
                QTest::keyClick(board(), fx < x ? Qt::Key_Right : Qt::Key_Left);
            else if (fy != y)
                QTest::keyClick(board(), fy < y ? Qt::Key_Up : Qt::Key_Down);
        }
        if (board()->focusIndex() != index)
            return {};
        QTest::keyClick(board(),
            how == QLatin1String("Space")        ? Qt::Key_Space
                : how == QLatin1String("Return") ? Qt::Key_Return
                                                 : Qt::Key_Enter);
    }
    QTest::qWait(50);
    Outcome outcome {gintBoard, status(), {}, {}};
    for (const MessageBoxWatcher::Seen &box : watcher.seen)
        outcome.boxes.push_back(box.title + QLatin1Char('|') + box.text + QLatin1Char('|')
            + QString::number(int(box.icon)));
    if (peer) {
        QTest::qWait(100);
        outcome.sent = peer->received.mid(sentBefore);
    }
    return outcome;
}

void TestBoardKeyboard::arrowsMoveTheFocusCell_data()
{
    using K = QList<Qt::Key>;
    QTest::addColumn<int>("pattern");
    QTest::addColumn<K>("keys");
    QTest::addColumn<int>("expected"); // index of the focus cell
    QTest::newRow("starts on (4, 4)") << 1 << K {} << 28;
    QTest::newRow("right") << 1 << K {Qt::Key_Right} << 29;
    QTest::newRow("up is towards row 8") << 1 << K {Qt::Key_Up} << 36;
    QTest::newRow("down") << 1 << K {Qt::Key_Down} << 20;
    QTest::newRow("left edge stops") << 1 << K(5, Qt::Key_Left) << 25;
    QTest::newRow("right edge stops") << 1 << K(6, Qt::Key_Right) << 32;
    QTest::newRow("top edge stops") << 1 << K(6, Qt::Key_Up) << 60;
    QTest::newRow("bottom edge stops") << 1 << K(5, Qt::Key_Down) << 4;
    QTest::newRow("onto a walled corner")
        << 2
        << K {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
        << 1;
    QTest::newRow("across a walled corner")
        << 2
        << K {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
               Qt::Key_Right, Qt::Key_Right}
        << 3;
    QTest::newRow("other keys do not move it") << 1 << K {Qt::Key_A, Qt::Key_Tab} << 28;
}

void TestBoardKeyboard::arrowsMoveTheFocusCell()
{
    QFETCH(int, pattern);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(int, expected);
    makeBoard();
    item(QStringLiteral("Menu_Setting_Pattern_Type%1").arg(pattern).toLatin1().constData())
        ->trigger();
    this->keys(keys);
    QCOMPARE(board()->focusIndex(), expected);
    QCOMPARE(board()->focusShown(),
        keys.contains(Qt::Key_Left) || keys.contains(Qt::Key_Right) || keys.contains(Qt::Key_Up)
            || keys.contains(Qt::Key_Down));
    // On a wall (the corners of pattern 2) the mark shows on the black behind the hidden cell.
    if (board()->focusShown() && board()->cell(expected)->isHidden()) {
        const QImage shot = board()->grab(board()->cell(expected)->geometry()).toImage();
        QVERIFY(CountColour(shot, kMarkYellow) >= 40);
    }
    // A wall cannot be played, by key or by click.
    if (pattern == 2 && expected == 1) {
        item("Menu_File_Start")->trigger();
        const Grid before = gintBoard;
        MessageBoxWatcher watcher;
        QTest::keyClick(board(), Qt::Key_Space);
        QTest::qWait(50);
        QVERIFY(watcher.seen.empty());
        QCOMPARE(gintBoard, before);
    }
}

void TestBoardKeyboard::keysPlayAsAClick_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("playerType");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("legal");
    for (const char *key : {"Space", "Return", "Enter"}) {
        QTest::addRow("%s, legal, two players", key) << QString::fromLatin1(key) << 3 << 27 << true;
        QTest::addRow("%s, legal, against the computer", key)
            << QString::fromLatin1(key) << 1 << 20 << true;
        QTest::addRow("%s, illegal", key) << QString::fromLatin1(key) << 3 << 1 << false;
    }
    QTest::newRow("Space on an occupied square") << QStringLiteral("Space") << 3 << 28 << false;
}

void TestBoardKeyboard::keysPlayAsAClick()
{
    QFETCH(QString, key);
    QFETCH(int, playerType);
    QFETCH(int, index);
    QFETCH(bool, legal);
    makeBoard();
    item(QStringLiteral("Menu_Setting_Player_Type%1").arg(playerType).toLatin1().constData())
        ->trigger();
    item("Menu_File_Start")->trigger();
    const Grid start = gintBoard;
    const Outcome byKeys = play(key, index);
    item("Menu_File_Stop")->trigger();
    item("Menu_File_Start")->trigger();
    QCOMPARE(gintBoard, start);
    const Outcome byClick = play(QStringLiteral("click"), index);

    QCOMPARE(byKeys.status, byClick.status);
    QCOMPARE(byKeys.boxes, byClick.boxes);
    QVERIFY(byKeys.grid == byClick.grid);
    QCOMPARE(byKeys.grid != start, legal);
    QCOMPARE(byKeys.boxes.size(), legal ? std::size_t(0) : std::size_t(1));
    if (!legal)
        QVERIFY(byKeys.boxes[0].contains(QStringLiteral("入力箇所が不適切です．")));
}

void TestBoardKeyboard::heldKeys_data()
{
    QTest::addColumn<QList<Qt::Key>>("before"); // pressed and let go first
    QTest::addColumn<Qt::Key>("held");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("stonesChanged");
    QTest::addColumn<int>("boxes");
    // A held Space or Enter plays the cell once: the repeats would land on the stone just put.
    for (auto [key, name] : {std::pair {Qt::Key_Space, "Space"},
             std::pair {Qt::Key_Return, "Return"}, std::pair {Qt::Key_Enter, "Enter"}}) {
        QTest::addRow("%s held on a legal square plays once", name)
            << QList<Qt::Key> {Qt::Key_Left} << key << 3 << 27 << 2 << 0;
    }
    QTest::newRow("Space held on a taken square warns once")
        << QList<Qt::Key> {} << Qt::Key_Space << 3 << 28 << 0 << 1;
    // A held arrow goes on, a cell a repeat, and stops at the edge.
    QTest::newRow("left held") << QList<Qt::Key> {} << Qt::Key_Left << 2 << 25 << 0 << 0;
    QTest::newRow("up held to the edge") << QList<Qt::Key> {} << Qt::Key_Up << 9 << 60 << 0 << 0;
}

void TestBoardKeyboard::heldKeys()
{
    QFETCH(QList<Qt::Key>, before);
    QFETCH(Qt::Key, held);
    QFETCH(int, repeats);
    QFETCH(int, focus);
    QFETCH(int, stonesChanged);
    QFETCH(int, boxes);
    makeBoard();
    item("Menu_Setting_Player_Type3")->trigger();
    item("Menu_File_Start")->trigger();
    keys(before);
    const Grid start = gintBoard;
    MessageBoxWatcher watcher;
    auto send = [this, held](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, held, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(board(), &event);
    };
    // As the system sends a held key: the press, then a release and a press per repeat.
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    QTest::qWait(50);
    QCOMPARE(board()->focusIndex(), focus);
    int changed = 0;
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            changed += gintBoard[x][y] != start[x][y];
    QCOMPARE(changed, stonesChanged);
    QCOMPARE(watcher.seen.size(), std::size_t(boxes));
    QCOMPARE(status(),
        stonesChanged ? QStringLiteral("後手(白)の番です．")
                      : QStringLiteral("先手(赤)の番です．"));
}

void TestBoardKeyboard::lockedBoardIgnoresKeys_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("after load") << QStringLiteral("load");
    QTest::newRow("after a stop") << QStringLiteral("stop");
}

void TestBoardKeyboard::lockedBoardIgnoresKeys()
{
    QFETCH(QString, when);
    makeBoard();
    if (when == QLatin1String("stop")) {
        item("Menu_File_Start")->trigger();
        item("Menu_File_Stop")->trigger();
    }
    const Grid before = gintBoard;
    MessageBoxWatcher watcher;
    // (3, 4) would be a legal first move; (4, 4) an occupied one.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(board(), key);
    QTest::qWait(50);
    QCOMPARE(board()->focusIndex(), 27);
    QCOMPARE(gintBoard, before);
    QVERIFY(watcher.seen.empty());
    QCOMPARE(status(), QString());
}

void TestBoardKeyboard::networkMoveByKeysSendsThePut_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click") << QStringLiteral("click");
    QTest::newRow("Space") << QStringLiteral("Space");
    QTest::newRow("Enter") << QStringLiteral("Return");
}

void TestBoardKeyboard::networkMoveByKeysSendsThePut()
{
    QFETCH(QString, how);
    FakePeer peer;
    LanPorts ports = LanPorts::anyFree();
    ports.peer = peer.port();
    makeBoard(ports);
    gstrCompName = "tekkoro-self";
    // The peer, named by its address so that no hosts file is read, accepts a challenge and
    // takes the second side: this computer moves first.
    PeerSession &session = mBoard->lan().session();
    session.sendChallenger("127.0.0.1", "x");
    QTRY_COMPARE(peer.received.size(), 1);
    const std::optional<PeerMessage> reply
        = ReadPeerMessage("RESPONSE,tekkoro-self,127.0.0.1,1,1,2,ok");
    QVERIFY(reply);
    session.dispatch(*reply, {"127.0.0.1", ports.peerSend});
    QTRY_COMPARE(peer.received.size(), 2);
    QCOMPARE(peer.received[1], QStringLiteral("BATTLE,127.0.0.1,tekkoro-self"));
    QTRY_COMPARE(status(), QStringLiteral("先手(赤)の番です．"));
    QVERIFY(board()->cellsEnabled());

    const Outcome outcome = play(how, 27, &peer);
    QCOMPARE(outcome.sent, QStringList {QStringLiteral("PUT,127.0.0.1,tekkoro-self,27")});
    QCOMPARE(outcome.grid[3][4], 1);
    QCOMPARE(outcome.grid[4][4], 1);
    QCOMPARE(outcome.status, QStringLiteral("後手(白)の番です．"));
    QVERIFY(outcome.boxes.empty());

    // The peer is to move: the board is locked and ignores the keys as it ignores clicks.
    const Grid before = gintBoard;
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Left, Qt::Key_Return})
        QTest::keyClick(board(), key);
    QTest::qWait(100);
    QCOMPARE(gintBoard, before);
    QCOMPARE(peer.received.size(), 3);
}

void TestBoardKeyboard::focusMarkOnlyAfterArrowKeys()
{
    makeBoard();
    item("Menu_Setting_Player_Type3")->trigger();
    item("Menu_File_Start")->trigger();
    SaveArtefact(mBoard->grab().toImage(), "board_before_keys.png");
    QCOMPARE(CellsUnlikeTheirPictures(board()), QStringList());
    // Space plays the starting (4, 4), taken: the box, and still no mark.
    MessageBoxWatcher watcher;
    QTest::keyClick(board(), Qt::Key_Space);
    QCOMPARE(watcher.seen.size(), std::size_t(1));
    QCOMPARE(CellsUnlikeTheirPictures(board()), QStringList());

    // The mark follows the arrow keys, on blue, on a white and on a red stone.
    for (const auto &[key, index] :
        {std::pair {Qt::Key_Left, 27}, std::pair {Qt::Key_Right, 28}, std::pair {Qt::Key_Up, 36}}) {
        QTest::keyClick(board(), key);
        QCOMPARE(CellsUnlikeTheirPictures(board()), QStringList {QString::number(index)});
        const QImage cell = board()->cell(index)->grab().toImage();
        QVERIFY(CountColour(cell, kMarkYellow) >= 40);
        QVERIFY(CountColour(cell, 0xff000000) >= 60); // its inner ring and the border
    }
    QTest::keyClick(board(), Qt::Key_Down);
    QTest::keyClick(board(), Qt::Key_Left);
    QTest::keyClick(board(), Qt::Key_Space); // red plays (3, 4)
    QCOMPARE(gintBoard[3][4], 1);
    QCOMPARE(CellsUnlikeTheirPictures(board()), QStringList {QStringLiteral("27")});
    SaveArtefact(mBoard->grab().toImage(), "board_after_keys.png");

    // A click on the board, here on the black margin, puts the mark away.
    QTest::mouseClick(board(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(CellsUnlikeTheirPictures(board()), QStringList());
    QTest::keyClick(board(), Qt::Key_Up);
    QCOMPARE(CellsUnlikeTheirPictures(board()), QStringList {QStringLiteral("35")});
    // And so does a click on a cell, played or not.
    QTest::mouseClick(board()->cell(1), Qt::LeftButton);
    QCOMPARE(watcher.seen.size(), std::size_t(2));
    QCOMPARE(CellsUnlikeTheirPictures(board()), QStringList());
    SaveArtefact(mBoard->grab().toImage(), "board_after_click.png");
}

void TestBoardKeyboard::focusMarkAtEveryPixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << qreal(1);
    QTest::newRow("1.5") << qreal(1.5);
    QTest::newRow("2") << qreal(2);
    QTest::newRow("3") << qreal(3);
}

void TestBoardKeyboard::focusMarkAtEveryPixelRatio()
{
    QFETCH(qreal, ratio);
    makeBoard();
    QTest::keyClick(board(), Qt::Key_Right); // (5, 4): a red stone
    BoardCell *cell = board()->cell(29);
    QImage image(QSize(22, 22) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::green);
    cell->render(&image);
    // Rings of about one logical pixel each: 4 x 18 and 4 x 16 pixels, scaled.
    const int yellow = CountColour(image, kMarkYellow);
    const double expected = 4 * 18 * ratio * ratio;
    QVERIFY2(yellow >= 0.7 * expected && yellow <= 1.3 * expected,
        qPrintable(
            QStringLiteral("%1 yellow pixels, about %2 expected").arg(yellow).arg(expected)));
    // The centre of the stone is untouched.
    QCOMPARE(image.pixel(image.width() / 2, image.height() / 2) | 0xff000000,
        RenderStonePicture(StonePicture::MarkRed, ratio).pixel(int(10 * ratio), int(10 * ratio))
            | 0xff000000);
}

void TestBoardKeyboard::menusKeepTheirMnemonics()
{
    makeBoard();
    // Alt+S opens 設定 even while the board holds the keyboard focus.
    QMenu *setting = mBoard->findChild<QMenu *>(QStringLiteral("Menu_Setting"));
    QTimer::singleShot(0, this, [this] { QTest::keyClick(mBoard, Qt::Key_S, Qt::AltModifier); });
    QTRY_VERIFY(setting->isVisible());
    setting->hide();
    QCOMPARE(board()->focusIndex(), 28);
    QVERIFY(!board()->focusShown());
}

QTEST_MAIN(TestBoardKeyboard)
#include "test_board_keyboard.moc"
