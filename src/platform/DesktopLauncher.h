// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts other programs and opens documents and addresses without waiting for them.
// Programs get an argument list, never a shell command line. UI thread.
#include <QString>
#include <QStringList>

class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // Opens a file or an address with the desktop's default handler (xdg-open). A relative
    // file path is taken from the current folder.
    virtual void openDocument(const QString &pathOrUrl) = 0;
    // Starts a program with arguments; false when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    // Opens a text file (a log, a list) in the user's text editor: the editor command the
    // launcher was given, or the desktop's handler where there is none. See OpenTextFileWith.
    virtual void openTextFile(const QString &path) = 0;

    // Whether startProgram can find the program (a name with a "/" an executable file, a
    // bare name on PATH). The commands say so to the user instead of starting nothing.
    virtual bool canStart(const QString &program) const {
        Q_UNUSED(program);
        return true;
    }
    // The program that openDocument needs and cannot find ("xdg-open"); empty when it is
    // there.
    virtual QString missingOpener() const { return {}; }
    // The same for openTextFile: empty when the editor's program or the opener is there.
    virtual QString missingTextOpener() const { return missingOpener(); }
};

// What openTextFile does with an editor command: the command is split into words at
// blanks, double quotes grouping a word (QProcess::splitCommand; single quotes and
// backslashes are ordinary characters), never run through a shell, and the path is added
// as its last argument. An empty command, one that names no program (empty quotes,
// an unclosed quote) or one whose program cannot be started opens the file with the
// desktop's handler instead (openDocument), so the file is never left unopened.
void OpenTextFileWith(DesktopLauncher &launcher, const QString &editorCommand, const QString &path);
