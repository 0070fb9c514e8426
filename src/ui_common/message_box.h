// SPDX-License-Identifier: MIT
// The program's message boxes: a fixed text, an icon, one OK button, titled "Tekkoro".
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// What an open box keeps the player from using.
enum class BoxBlocks : unsigned char {
    // Nothing: closing the board window still ends the program while a box is open.
    Nothing,
    // Its owner window only (every window when there is no owner); the others stay usable.
    Owner,
};

// Where the box stacks.
enum class BoxStacking : unsigned char {
    // Above its owner (transient for it), and with it above other windows when it is kept on
    // top.
    OverOwner,
    // Above other windows, like a window kept on top: a box without owner that must be seen
    // over one.
    OnTop,
};

// Returns when the box is closed or its owner destroyed (the owner takes the box with it).
// `textScale` enlarges the box's text with a board window shown larger than its own size.
void ShowMessageBox(QWidget *owner, const QString &text, QMessageBox::Icon icon,
    BoxBlocks blocks = BoxBlocks::Nothing, BoxStacking stacking = BoxStacking::OverOwner,
    qreal textScale = 1.0);
// A text with single carriage returns as line breaks, as the box shows it.
QString MessageBoxText(const QString &text);
