// SPDX-License-Identifier: MIT
// The program's message boxes: a fixed text, an icon, one OK button, titled "Tekkoro".
#pragma once

#include "game_view.h"

#include <QString>

class QWidget;

// What an open box keeps the player from using.
enum class BoxBlocks : unsigned char {
    // Nothing: closing the board window still ends the program while a box is open.
    Nothing,
    // Its owner window only (every window when there is no owner); the others stay usable.
    Owner,
};

// Returns when the box is closed or its owner destroyed (the owner takes the box with it).
void ShowMessageBox(
    QWidget *owner, const QString &text, MessageIcon icon, BoxBlocks blocks = BoxBlocks::Nothing);
// A text with single carriage returns as line breaks, as the box shows it.
QString MessageBoxText(const QString &text);
