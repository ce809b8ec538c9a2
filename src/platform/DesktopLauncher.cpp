// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DesktopLauncher.h"

#include <QProcess>

void OpenTextFileWith(DesktopLauncher &launcher, const QString &editorCommand, const QString &path) {
    const QString command = editorCommand.trimmed();
    if (command.isEmpty()) {
        launcher.openDocument(path);
        return;
    }
    QStringList args = QProcess::splitCommand(command);
    // takeFirst needs a non-empty list and leaves only the arguments behind: "edit -n" gives the
    // program "edit" and the arguments "-n" and the path.
    const QString program = args.isEmpty() ? QString() : args.takeFirst().trimmed();
    if (program.isEmpty() || !launcher.startProgram(program, args << path))
        launcher.openDocument(path);
}
