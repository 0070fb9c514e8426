// SPDX-License-Identifier: MIT
// How long a move from the peer takes from its datagram to its stone on the board: a real board
// window with its link and dispatcher, a peer on loopback that challenges it the honest way
// (CHALLENGER, RESPONSE, BATTLE), then PUTs measured one by one with the real pauses.
//   bench_put_latency [moves]   (default 24; runs further matches when one ends first)
// Times run from the peer's send, and from the wake-up of udpRecv, to the end of the paint of
// the new stone's cell; the half-second pause after the stone is not in them.
#include "board.h"
#include "board_cells.h"
#include "board_widgets.h"
#include "cls_player.h"
#include "frm_board.h"
#include "peer_session.h"
#include "stone_pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

quint16 FreePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// A cell where `side` may play now, or 0.
std::int16_t LegalCell(std::int16_t side, std::int16_t other)
{
    for (std::int16_t y = 1; y <= 8; ++y)
        for (std::int16_t x = 1; x <= 8; ++x)
            if (CountReverse(x, y, side, other) != 0)
                return static_cast<std::int16_t>((y - 1) * 8 + x);
    return 0;
}

bool Within(QObject *object, QObject *ancestor)
{
    for (; object; object = object->parent())
        if (object == ancestor)
            return true;
    return false;
}

// Notes when the socket notifier of udpRecv fires: the program's first sight of a datagram.
class WakeUpProbe final : public QObject
{
public:
    explicit WakeUpProbe(QObject *socket) : mSocket(socket) { }
    std::optional<Clock::time_point> wokeUp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::SockAct && !wokeUp && Within(watched, mSocket))
            wokeUp = Clock::now();
        return false;
    }

private:
    QObject *mSocket;
};

struct Sample
{
    double fromSend;
    double fromWakeUp;
};

void Report(const char *what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%-28s median %.3f ms  max %.3f ms  min %.3f ms  (n = %zu)\n", what, median,
        values.back(), values.front(), n);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int wanted = argc > 1 ? std::max(1, std::atoi(argv[1])) : 24;

    // The peer listens on a free port of its own; the board window sends there.
    const quint16 peerPort = FreePort();
    // The peer's replies and moves all leave from one socket, as from a peer's sending port.
    QUdpSocket peerPuts;
    peerPuts.bind(QHostAddress::LocalHost, 0);
    LanPorts ports = LanPorts::anyFree();
    ports.peer = peerPort;
    ports.peerSend = peerPuts.localPort();
    frmBoard board(nullptr, ports);
    board.show();
    // "localhost" is both names: the board resolves it to 127.0.0.1, where the peer sends from.
    gstrCompName = "localhost";
    auto *udpRecv = board.lan().link().findChild<QSocketNotifier *>(QStringLiteral("udpRecv"));
    if (!board.lan().link().isBound() || !udpRecv) {
        std::fprintf(stderr, "the board window's link is not bound\n");
        return 1;
    }
    sockaddr_in6 bound {};
    socklen_t boundLength = sizeof bound;
    ::getsockname(int(udpRecv->socket()), reinterpret_cast<sockaddr *>(&bound), &boundLength);
    // sin_port and sin6_port share their place.
    const quint16 boardPort = ntohs(bound.sin6_port);

    UdpLink peer(nullptr, peerPort, 0, boardPort, UdpLink::BindAddress::LocalHost);
    // The challenged player accepts at once, plays first on the normal board.
    QObject::connect(&peer, &UdpLink::datagramReceived, [&](const QByteArray &datagram) {
        if (datagram.startsWith("CHALLENGER,localhost,localhost,"))
            peerPuts.writeDatagram(
                QStringLiteral("RESPONSE,localhost,localhost,1,1,1,よろしく").toUtf8(),
                QHostAddress::LocalHost, boardPort);
    });

    // The result box at the end of a match is closed as a player would.
    QTimer boxCloser;
    QObject::connect(&boxCloser, &QTimer::timeout, [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                    ok->click();
    });
    boxCloser.start(20);

    WakeUpProbe probe(udpRecv);
    app.installEventFilter(&probe);

    std::int16_t awaitedCell = 0;
    StonePicture awaitedPicture = StonePicture::None;
    std::optional<Clock::time_point> drawn;
    for (int index = 1; index <= 64; ++index) {
        QObject::connect(
            Cells(&board)->cell(index), &BoardCell::painted, [&, index](StonePicture picture) {
                if (index == awaitedCell && picture == awaitedPicture && !drawn)
                    drawn = Clock::now();
            });
    }

    // A loop of its own: quitting the application would close the board window, which ends the
    // program at once.
    QEventLoop loop;
    std::vector<Sample> samples;
    Clock::time_point sent;
    bool inMatch = false;
    bool challenged = false;
    QElapsedTimer stuck;
    stuck.start();
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (awaitedCell != 0) {
            if (!drawn)
                return;
            samples.push_back({Ms(*drawn - sent), probe.wokeUp ? Ms(*drawn - *probe.wokeUp) : -1});
            awaitedCell = 0;
        }
        if (static_cast<int>(samples.size()) >= wanted) {
            loop.quit();
            return;
        }
        if (stuck.elapsed() > 20000) {
            std::fprintf(stderr, "no progress for 20 s\n");
            loop.exit(1);
            return;
        }
        GameController &controller = board.controller();
        if (controller.busy())
            return;
        const bool playing = controller.playerType() >= 4;
        if (!playing) {
            if (inMatch || !challenged) {
                // First match, or the last one ended: challenge the peer again.
                inMatch = false;
                challenged = true;
                board.lan().session().sendChallenger("localhost", "");
            }
            return;
        }
        inMatch = true;
        challenged = false;
        const std::int16_t side = gclsPlayer.GetPlayer();
        const std::int16_t other = gclsPlayer.GetMatchPlayer();
        const std::int16_t cell = LegalCell(side, other);
        if (cell == 0)
            return;
        stuck.restart();
        if (controller.waitingForPeer()) {
            awaitedCell = cell;
            awaitedPicture = MarkPicture(side);
            drawn.reset();
            probe.wokeUp.reset();
            const QByteArray put = QStringLiteral("PUT,localhost,localhost,%1").arg(cell).toUtf8();
            sent = Clock::now();
            peerPuts.writeDatagram(put, QHostAddress::LocalHost, boardPort);
        } else {
            // This computer's own move: a click on the cell.
            controller.picBoard_Click(cell);
        }
    });
    driver.start(10);

    const int code = loop.exec();
    if (code != 0 || samples.empty())
        return code != 0 ? code : 1;
    std::vector<double> fromSend;
    std::vector<double> fromWakeUp;
    for (const Sample &s : samples) {
        fromSend.push_back(s.fromSend);
        if (s.fromWakeUp >= 0)
            fromWakeUp.push_back(s.fromWakeUp);
    }
    std::printf("PUT to its stone drawn, platform %s\n", qPrintable(QApplication::platformName()));
    Report("from the peer's send", fromSend);
    if (!fromWakeUp.empty())
        Report("from udpRecv waking up", fromWakeUp);
    return 0;
}
