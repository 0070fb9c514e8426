// SPDX-License-Identifier: MIT
// The Japanese fonts the windows ask for, with the families a Linux desktop has instead.
#pragma once

#include <QFont>

QFont GothicFont(double points); // "ＭＳ ゴシック", fixed pitch
QFont PGothicFont(double points); // "ＭＳ Ｐゴシック", proportional
