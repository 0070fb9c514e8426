// SPDX-License-Identifier: MIT
// Placing the LAN windows' controls: designed positions and sizes are in twips, 15 to a pixel.
#pragma once

#include "japanese_fonts.h"

#include <QFont>
#include <QtGlobal>

class QFrame;
class QWidget;

constexpr int Twips(int twips)
{
    return twips / 15;
}

// Designed outer heights count the title bar and borders; the client area is this much smaller.
constexpr int kOuterFrameTwips = 405;

// Moves and sizes `widget` to a rectangle given in twips, relative to its parent.
void PlaceTwips(QWidget *widget, int left, int top, int width, int height);

// Fixed single border, minimize box, no maximize box, a client area of the given twips.
void SetFixedWindow(QWidget *window, int clientWidth, int clientHeight);
// The outer height includes the title bar and borders (kOuterFrameTwips of them).
void SetOuterHeight(QWidget *window, int outerHeight);
// The same for a window on screen that grows: if its bottom would leave the screen's available
// area, it moves up just enough, never above the area's top.
void GrowOnScreen(QWidget *window, int outerHeight);
void CentreOnScreen(QWidget *window);

// A solid one-pixel horizontal line from (left, y) to (right, y), in twips.
QFrame *NewLine(QWidget *parent, int left, int y, int right);
