// SPDX-License-Identifier: MIT
// One board window for one test: on a recording clock, with the program's end recorded instead
// of ending the test, and removed with the banner it may have opened.
#pragma once

#include "board_widgets.h"
#include "frm_board.h"
#include "frm_msg_board.h"
#include "program_exit.h"
#include "recording_clock.h"

#include <QtTest>

#include <memory>
#include <vector>

class ShownBoard final
{
public:
    ShownBoard()
    {
        SetExitHook([this](int code) { exits.push_back(code); });
    }
    ~ShownBoard()
    {
        window.reset();
        delete frmMsgBoard::loaded();
        SetExitHook({});
    }
    ShownBoard(const ShownBoard &) = delete;
    ShownBoard &operator=(const ShownBoard &) = delete;

    // Makes and shows the window; false when it did not become active.
    bool open(LanPorts ports = LanPorts::anyFree())
    {
        window = std::make_unique<frmBoard>(nullptr, ports);
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }

    RecordingClock clock; // outlives the window
    std::unique_ptr<frmBoard> window;
    std::vector<int> exits; // the codes the program would have ended with
};
