// SPDX-License-Identifier: MIT
// What assistive technology sees of the board: a table of 8 x 8 cells, each named by its
// place and what lies there.
#pragma once

// Installs the accessible interfaces of the board and its cells; once is enough.
void InstallBoardAccessibility();
