// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programs that play the desktop's parts for the recorder, and the web site, as the
// settings store gives them. All are optional values of the settings key, read at start-up
// and never written: a user replaces a program by adding its value by hand.
//
//   "SiteAddress"        scheme and host of the web site; http or https only
//   "Recording Control"  the volume control on its recording page
//   "Playback Control"   the volume control on its playback page
//   "Sound Editor"       the sound editor; the playback file is added as its last argument
//
// A program value is a command: the program and its arguments, split at spaces; double
// quotes group words ("a b"), nothing else is interpreted, and no shell ever runs it.
#include "shell/AppSettings.h"

#include <QString>
#include <QStringList>

class SettingsStore;

struct ProgramCommand {
    QString program;    // empty: no usable command
    QStringList arguments;
};

struct DesktopSettings {
    QString siteAddress = AppSettings::SiteAddress;
    QString recordingControl = QStringLiteral("pavucontrol --tab=2");
    QString playbackControl = QStringLiteral("pavucontrol --tab=1");
    QString soundEditor = QStringLiteral("audacity");
};

// The values of the store over the defaults. A missing key, an unreadable or damaged store
// and empty or unusable values all leave the defaults; reading never fails.
DesktopSettings ReadDesktopSettings(const SettingsStore &store);

// The site address when it is an http or https address with a host, without a trailing
// slash; otherwise none (an empty text).
QString UsableSiteAddress(const QString &text);

// The command split into program and arguments; an empty program when the text has none.
ProgramCommand SplitCommand(const QString &command);

// The name of the command's program as messages and hints show it ("audacity" for
// "/usr/bin/audacity --x"); `fallback` when the command has no program.
QString ProgramName(const QString &command, const QString &fallback);

// A mail link: "mailto:" + address + "?subject=" + subject + "&body=", each part
// percent-encoded where a mail link needs it.
QString MailLink(const QString &address, const QString &subject);

// The help page: "Sentrel.html" in the start-up folder when it is there, else the installed
// copy in one of `dataDirs` (each holding "sentrel/help/Sentrel.html"); empty when none.
inline const QString kHelpFileName = QStringLiteral("Sentrel.html");
QString FindHelpFile(const QString &startupDir, const QStringList &dataDirs);

// The program's file when it can be started: a name with a "/" must be an executable file,
// a bare name is looked up on PATH. Empty when not found.
QString FindProgram(const QString &program);

// The Debian package that provides a program the commands start ("pavucontrol" for
// pavucontrol, "xdg-utils" for xdg-open, "audacity" for audacity); empty for others.
QString DebianPackageOf(const QString &program);

// The message of a command whose program cannot be found: "Cannot find pavucontrol (the
// volume control). It is in the Debian package "pavucontrol": install it with
// sudo apt install pavucontrol" ; for a program of no known package, where to look.
QString MissingProgramText(const QString &program, const QString &role);
