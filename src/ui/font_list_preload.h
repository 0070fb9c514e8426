// SPDX-License-Identifier: MIT
// Reads the list of installed fonts on a second thread while the rest of the start-up goes
// on. Reading it (the font configuration, then every font) takes milliseconds; the first font
// query of the user interface waits for it, since the font database locks while it fills.
#pragma once

class QThread;

class FontListPreload final
{
public:
    FontListPreload();
    ~FontListPreload(); // waits for the thread
    FontListPreload(const FontListPreload &) = delete;
    FontListPreload &operator=(const FontListPreload &) = delete;

private:
    QThread *mThread;
};
