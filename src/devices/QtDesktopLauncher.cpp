// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/QtDesktopLauncher.h"

#include "platform/StreamProperties.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Started detached, with the environment of a program of the user's own: the sound
// server's properties of ours stay with us.
bool startDetached(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(StreamProperties::EnvironmentForOtherPrograms());
    return process.startDetached();
}

}  // namespace

void QtDesktopLauncher::openDocument(const QString &pathOrUrl) {
    // An existing file is a file, whatever its name looks like. Otherwise an address has a
    // scheme of two letters or more ("https:", "mailto:"); anything else is a file path,
    // even one with a colon in it. Files go out with their absolute path: a relative one
    // would reach the handler as "file:name.log", which it takes for an address.
    const QFileInfo file(pathOrUrl);
    const QUrl given(pathOrUrl, QUrl::StrictMode);
    const QUrl url = !file.exists() && given.isValid() && given.scheme().size() > 1
                         ? given
                         : QUrl::fromLocalFile(file.absoluteFilePath());
    // xdg-open is what QDesktopServices runs on this desktop too; run it ourselves so that
    // the program it starts gets the user's environment.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty() || !startDetached(xdgOpen, {url.toString(QUrl::FullyEncoded)}))
        QDesktopServices::openUrl(url);
}

bool QtDesktopLauncher::startProgram(const QString &program, const QStringList &arguments) {
    return startDetached(program, arguments);
}

bool QtDesktopLauncher::canStart(const QString &program) const {
    if (program.isEmpty())
        return false;
    if (program.contains(u'/')) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QString QtDesktopLauncher::missingOpener() const {
    const QString opener = QStringLiteral("xdg-open");
    return canStart(opener) ? QString() : opener;
}

QString QtDesktopLauncher::missingTextOpener() const {
    const QStringList words = QProcess::splitCommand(m_textEditor.trimmed());
    if (!words.isEmpty() && canStart(words.first().trimmed()))
        return {};
    return missingOpener();
}
