// SPDX-License-Identifier: MIT
// The sizes the board window is offered at, in percent of its own size, and its measures at
// each of them.
#pragma once

#include <QSize>

#include <array>

inline constexpr int kNormalBoardPercent = 100;
inline constexpr std::array<int, 4> kBoardPercents = {100, 150, 200, 300};

// The board window's parts at 100 %, in pixels: the black board area and the status bar.
inline constexpr int kBoardAreaWidth = 183;
inline constexpr int kBoardAreaHeight = 185;
inline constexpr int kStatusBarHeight = 22;

// A length of the board window at 100 % in pixels, at `percent`: rounded half up, as the grid
// lines of the cells are.
constexpr int ScaledPixels(int pixels, int percent)
{
    return (pixels * percent + 50) / 100;
}

constexpr double ScaleFactor(int percent)
{
    return percent / 100.0;
}

// The client area at `percent` below a menu bar `menuBarHeight` high.
constexpr QSize BoardClientSize(int percent, int menuBarHeight)
{
    return {ScaledPixels(kBoardAreaWidth, percent),
        menuBarHeight + ScaledPixels(kBoardAreaHeight, percent)
            + ScaledPixels(kStatusBarHeight, percent)};
}

// Which of kBoardPercents fit in `available` with a window frame adding `frame`, for a menu
// bar `menuBarAt100` high at 100 %. The bar is reckoned to grow with its font, which is more
// than it does, so a size offered fits. 100 % is always offered.
std::array<bool, kBoardPercents.size()> BoardPercentsThatFit(
    QSize available, QSize frame, int menuBarAt100);
