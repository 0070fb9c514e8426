// SPDX-License-Identifier: MIT
#pragma once

class QStyle;

// Tighter menu bar metrics, so the three menus fit the narrow board window without an
// overflow button, and menus whose checkable items show a tick or nothing. Owned by the
// application; the program makes it the application's style before the board is built (see
// standardIcon).
QStyle *MenuBarStyle();
