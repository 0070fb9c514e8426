// SPDX-License-Identifier: MIT
// Reads the font configuration on a second thread while the toolkit starts: it takes several
// milliseconds of work, and the board's first text would otherwise wait for it.
#pragma once

#include <thread>

class FontPreload final
{
public:
    FontPreload();
    ~FontPreload();
    FontPreload(const FontPreload &) = delete;
    FontPreload &operator=(const FontPreload &) = delete;

    // Returns once the configuration is loaded.
    void wait();

private:
    std::thread mThread;
};
