// SPDX-License-Identifier: MIT
// Main: the command line, one copy at a time, then the board window until it closes.
#include "command_line.h"
#include "frm_board.h"
#include "menu_bar_style.h"
#include "program_exit.h"
#include "program_icon.h"
#include "second_copy.h"
#include "single_instance.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    switch (ReadCommandLine(argc, argv)) {
    case CommandLineOutcome::Play:
        break;
    case CommandLineOutcome::Done:
        return EXIT_SUCCESS;
    case CommandLineOutcome::Error:
        return 2;
    }
    // The menu bar stays in the window, whose layout counts on it; this also spares the
    // start-up a session-bus query for a global menu service.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // On a Wayland desktop, X11 through XWayland first: there the board can be kept on top of
    // other windows and the program's windows open at the centre of the screen, which Wayland
    // leaves to the compositor; nor does a missing Wayland plugin then warn at every start.
    // Wayland itself when there is no X server. A platform the user chose stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    // Qt asks the desktop once, at start-up, whether a screen reader runs; one started later
    // would then never hear of the game. With the bridge always on it finds the game whenever
    // it comes. A value the user set stands.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    // Before the board's menu bar is made: see MenuBarStyle.
    QApplication::setStyle(MenuBarStyle());
    QApplication::setApplicationName(QStringLiteral("Tekkoro"));
    // The desktop entry's id: Wayland sessions match the window to the entry's icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(TEKKORO_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());

    SingleInstance instance;
    if (!instance.acquire())
        return RefuseSecondStart(instance);
    SetExitHook([&instance](int code) {
        instance.release();
        std::fflush(nullptr);
        std::_Exit(code);
    });

    frmBoard board;
    board.show();
    AnswerSecondStarts(instance, board);
    return QApplication::exec();
}
