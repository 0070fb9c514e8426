// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

// The options QGuiApplication and QApplication take for themselves, with or without a value;
// known here so that a desktop's or a user's -platform or -session is not refused.
constexpr const char *kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme",
    "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle", "display", "geometry", "style",
    "stylesheet", "session", "name", "title", "visual", "qmljsdebugger"};
constexpr const char *kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

void Print(std::FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
    std::fflush(to);
}

} // namespace

CommandLineOutcome ReadCommandLine(int argc, char *argv[])
{
    // Without options there is nothing to read, and no core application is made and ended
    // before the real one.
    if (argc <= 1)
        return CommandLineOutcome::Play;
    // A core application for the parser's texts: no display needed. Its usage line names the
    // command, wherever the program was started from.
    char name[] = "tekkoro";
    std::vector<char *> words(argv, argv + argc);
    words.front() = name;
    int count = argc;
    QCoreApplication core(count, words.data());
    QCoreApplication::setApplicationName(QStringLiteral("tekkoro"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TEKKORO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reversi (リバーシ) with a Japanese interface: against the computer, two players at one "
        "computer, or a player at another computer of the local network."));
    // -platform, -display...: Qt's single-dash words, not bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Qt's own help option would offer --help-all, which only process() answers.
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    for (const char *name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString program = QStringLiteral("tekkoro");
    if (!parser.parse(QCoreApplication::arguments())) {
        Print(stderr,
            program + QStringLiteral(": ") + parser.errorText()
                + QStringLiteral(" (tekkoro --help lists the options)\n"));
        return CommandLineOutcome::Error;
    }
    if (parser.isSet(help)) {
        Print(stdout, parser.helpText());
        return CommandLineOutcome::Done;
    }
    if (parser.isSet(version)) {
        Print(stdout,
            program + QLatin1Char(' ') + QCoreApplication::applicationVersion()
                + QLatin1Char('\n'));
        return CommandLineOutcome::Done;
    }
    if (!parser.positionalArguments().isEmpty()) {
        Print(stderr,
            program + QStringLiteral(": unexpected argument '")
                + parser.positionalArguments().constFirst()
                + QStringLiteral("' (tekkoro --help lists the options)\n"));
        return CommandLineOutcome::Error;
    }
    return CommandLineOutcome::Play;
}
