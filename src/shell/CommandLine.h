// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recorder's command line, read before any window or display is touched, so that
// --help and --version work on a machine without a display. The options of the toolkit
// itself (-platform, -style, -display...) pass through untouched for QApplication to take.
#include <QString>
#include <QStringList>

struct CommandLine {
    // Exit: print `output` on standard output and `error` on standard error, then end the
    // process with `exitCode` (0 for --help and --version, 2 for a wrong command line).
    // Convert: `Sentrel --convert SOURCE TARGET --format TEXT` converts a file without a
    // window (formats/ConvertCommand.h); "--format list" alone lists the formats.
    enum class Action { Run, Exit, Convert };
    Action action = Action::Run;
    int exitCode = 0;
    QString output;
    QString error;

    // --desktop: started from the desktop menu; recordings go to the per-user folder.
    bool desktopStart = false;

    // --convert SOURCE TARGET --format TEXT.
    QString convertSource;
    QString convertTarget;
    QString convertFormat;
};

// `arguments` as the process got them, the program's name first.
CommandLine ParseCommandLine(const QStringList &arguments);
