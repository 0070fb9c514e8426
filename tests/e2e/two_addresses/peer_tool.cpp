// SPDX-License-Identifier: MIT
// One side of the two-address test, on the real link and dispatcher:
//   peer_tool challenge <own name> <challenged name> <seconds>
//       binds the game's ports, challenges the computer and prints "player type N" after the
//       given time (4 or 5 once a match has begun); refusals go to standard error as in the game
//   peer_tool send <source address> <source port> <address> <port> <text> <count>
//       sends the text that many times from that address and port
#include "bind_failure_text.h"
#include "game_controller.h"
#include "lan_harness.h"
#include "lan_play.h"
#include "udp_link.h"

#include <QCoreApplication>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Challenge(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    UdpLink link;
    if (!link.isBound()) {
        std::fprintf(stderr, "%s\n", qPrintable(BindFailureText(link.bindFailures())));
        return 2;
    }
    LinkedSession challenger(link);
    ConnectLinkToSession(link, challenger.session);
    gstrCompName = argv[2];
    challenger.session.sendChallenger(argv[3], "");
    QTimer::singleShot(std::atoi(argv[4]) * 1000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("player type %d\n", int(challenger.controller.playerType()));
    return 0;
}

int Send(char **argv)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from {};
    from.sin_family = AF_INET;
    from.sin_port = htons(std::uint16_t(std::atoi(argv[3])));
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(std::atoi(argv[5])));
    if (::inet_pton(AF_INET, argv[2], &from.sin_addr) != 1
        || ::inet_pton(AF_INET, argv[4], &to.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0) {
        std::perror("peer_tool send");
        return 2;
    }
    const int count = std::atoi(argv[7]);
    for (int i = 0; i < count; ++i)
        ::sendto(fd, argv[6], std::strlen(argv[6]), 0, reinterpret_cast<const sockaddr *>(&to),
            sizeof to);
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "challenge") == 0)
        return Challenge(argc, argv);
    if (argc == 8 && std::strcmp(argv[1], "send") == 0)
        return Send(argv);
    std::fprintf(stderr, "usage: see the head of peer_tool.cpp\n");
    return 2;
}
