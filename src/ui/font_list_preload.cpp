// SPDX-License-Identifier: MIT
#include "font_list_preload.h"

#include <QFontDatabase>
#include <QThread>

FontListPreload::FontListPreload() : mThread(QThread::create([] { QFontDatabase::families(); }))
{
    mThread->start();
}

FontListPreload::~FontListPreload()
{
    mThread->wait();
    delete mThread;
}
