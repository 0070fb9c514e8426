// SPDX-License-Identifier: MIT
// The board window's cells and its status line, found by type and name as any tool finds them.
#pragma once

#include "board_cells.h"
#include "frm_board.h"

#include <QLabel>

inline BoardCells *Cells(const frmBoard *board)
{
    return board->findChild<BoardCells *>();
}

inline QLabel *StatusLabel(const frmBoard *board)
{
    return board->findChild<QLabel *>(QStringLiteral("stbInformation"));
}
