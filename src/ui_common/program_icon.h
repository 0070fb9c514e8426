// SPDX-License-Identifier: MIT
// The program's icon, drawn from one description for the window icon, the packaged PNGs and
// the SVG.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// Square, transparent background, the artwork scaled to `pixels`.
QImage RenderProgramIcon(int pixels);
// The same artwork as SVG text, on a 32 x 32 canvas.
QByteArray ProgramIconSvg();
// Window icon with sizes 16 to 64.
QIcon ProgramIcon();
