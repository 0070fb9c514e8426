// SPDX-License-Identifier: MIT
// Names from the network as a player can tell them apart. "brаvo" with a Cyrillic а looks like
// "bravo"; wherever a computer is picked, such a name is shown in a form that differs.
#pragma once

#include <QString>

// True for a name whose letters come from more than one script, except the mix Japanese names
// are written in (Latin, Han, Hiragana, Katakana); for one that holds a character that takes no
// room (a zero-width space or joiner, a soft hyphen); and for one that holds another form of an
// ASCII character (fullwidth ｒ, mathematical bold 𝐫) beside plain ASCII letters or digits.
bool IsLookAlikeName(const QString &name);

// The name as it is shown for picking: as it is, or for a look-alike "※" followed by the name
// with every character beyond ASCII written as \uNNNN (\UNNNNNNNN beyond the BMP).
QString NameForPicking(const QString &name);
