// SPDX-License-Identifier: MIT
// The command line, read before anything of the desktop is touched: --help and --version
// print and end without a display, a window, the ports or the single-instance lock.
#pragma once

// What main does next.
enum class CommandLineOutcome : unsigned char {
    Play, // no option of ours: start the game
    Done, // help or version printed on standard output
    Error, // a one-line error printed on standard error
};

// Reads argv. Qt's own options for the windowing system (-platform, -display, -style, ...)
// are accepted and left for QApplication.
CommandLineOutcome ReadCommandLine(int argc, char *argv[]);
