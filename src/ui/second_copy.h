// SPDX-License-Identifier: MIT
// A copy started while another runs: it brings the running board to the front and says that
// the game already runs, in a box over it.
#pragma once

class frmBoard;
class SingleInstance;

// In the refused copy: knocks at the running one, then shows the box above it and returns
// when it is closed. Returns the program's exit status.
int RefuseSecondStart(const SingleInstance &instance);

// In the running copy: each refused copy that knocks brings `board` to the front. False when
// no copy can knock (see SingleInstance::listen).
bool AnswerSecondStarts(SingleInstance &instance, frmBoard &board);
