// SPDX-License-Identifier: MIT
#include "board_scale.h"

std::array<bool, kBoardPercents.size()> BoardPercentsThatFit(
    QSize available, QSize frame, int menuBarAt100)
{
    std::array<bool, kBoardPercents.size()> fits {};
    for (std::size_t i = 0; i < kBoardPercents.size(); ++i) {
        const int percent = kBoardPercents[i];
        const QSize outer = BoardClientSize(percent, ScaledPixels(menuBarAt100, percent)) + frame;
        fits[i] = percent == kNormalBoardPercent
            || (outer.width() <= available.width() && outer.height() <= available.height());
    }
    return fits;
}
