// SPDX-License-Identifier: MIT
#include "second_copy.h"

#include "frm_board.h"
#include "message_box.h"
#include "single_instance.h"

int RefuseSecondStart(const SingleInstance &instance)
{
    // The running board first, then this box over it, even when the board is kept on top
    // (or may be: a copy that did not answer).
    const RunningCopy running = instance.knock();
    ShowMessageBox(nullptr, QStringLiteral("既に起動されています。"), QMessageBox::Information,
        BoxBlocks::Nothing,
        running == RunningCopy::Normal ? BoxStacking::OverOwner : BoxStacking::OnTop);
    return 0;
}

bool AnswerSecondStarts(SingleInstance &instance, frmBoard &board)
{
    return instance.listen([&board] { return board.bringToFront(); });
}
