// SPDX-License-Identifier: MIT
// The computer's opening move on a real board window, timed on the screen's paints: the pause
// before its stone, the pause before the turned stone's first frame, and the frames' gaps.
// Shared by the test of the pauses and their benchmark.
#pragma once

#include "board_widgets.h"

#include <QAction>
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

struct OpeningPauses
{
    bool seen = false; // the stone and all nine frames of the turned one were painted
    double beforeMove = 0; // seconds from Start to the computer's stone
    double beforeReversal = 0; // from the stone to the turned stone's first frame
    std::vector<double> frameGaps; // between the turned stone's frames
    double total = 0; // the whole Start command
};

inline OpeningPauses TimeComputerOpening(frmBoard &board)
{
    struct Paint
    {
        int index;
        StonePicture picture;
        qint64 ns;
    };
    std::vector<Paint> paints;
    QElapsedTimer clock;
    std::vector<QMetaObject::Connection> connections;
    for (int index = 1; index <= 64; ++index) {
        BoardCell *cell = Cells(&board)->cell(index);
        connections.push_back(
            QObject::connect(cell, &BoardCell::painted, [&paints, &clock, index](StonePicture p) {
                paints.push_back({index, p, clock.nsecsElapsed()});
            }));
    }
    board.findChild<QAction *>(QStringLiteral("Menu_Setting_Player_Type2"))->trigger();
    paints.clear();
    clock.start();
    board.findChild<QAction *>(QStringLiteral("Menu_File_Start"))->trigger();
    OpeningPauses pauses;
    pauses.total = clock.nsecsElapsed() / 1e9;
    for (const auto &connection : connections)
        QObject::disconnect(connection);

    // The computer's red stone on an empty square, then the frames of the stone it turns.
    auto stone = std::find_if(paints.begin(), paints.end(), [](const Paint &p) {
        return p.picture == StonePicture::MarkRed && p.index != 29 && p.index != 36;
    });
    if (stone == paints.end())
        return pauses;
    std::vector<qint64> frames;
    int turned = 0;
    for (auto p = stone; p != paints.end(); ++p) {
        if (p->picture >= StonePicture::Frame1 && p->picture <= StonePicture::Frame9
            && (turned == 0 || p->index == turned)) {
            turned = p->index;
            frames.push_back(p->ns);
        }
    }
    if (frames.size() != 9)
        return pauses;
    pauses.seen = true;
    pauses.beforeMove = stone->ns / 1e9;
    pauses.beforeReversal = (frames.front() - stone->ns) / 1e9;
    for (std::size_t i = 1; i < frames.size(); ++i)
        pauses.frameGaps.push_back((frames[i] - frames[i - 1]) / 1e9);
    return pauses;
}
