// SPDX-License-Identifier: MIT
#include "font_preload.h"

#include <fontconfig/fontconfig.h>

// The toolkit's own first font query calls FcInit too; when this one has finished by then,
// that call finds the configuration loaded.
FontPreload::FontPreload() : mThread([] { FcInit(); })
{
}

FontPreload::~FontPreload()
{
    wait();
}

void FontPreload::wait()
{
    if (mThread.joinable())
        mThread.join();
}
