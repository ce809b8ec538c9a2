// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopSettings.h"

#include "platform/AppError.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Turns stored texts into the commands, addresses, links and messages that the desktop handlers
// use. ReadDesktopSettings begins with the defaults and replaces a field only when its stored
// value yields a program through SplitCommand or passes UsableSiteAddress, so one bad value leaves
// the other fields untouched. A store error becomes an empty text here, which those two tests
// refuse like a blank value. Commands stay unsplit in the settings and are split again at each
// use. The lookups answer with an empty text when nothing fits, and no call keeps state for the
// next.
QString storedText(const SettingsStore &store, const QString &name) {
    try {
        return store.readValue(QString::fromUtf16(kSettingsKey), name).trimmed();
    } catch (const AppError &) {
        return {};
    }
}

void takeCommand(const SettingsStore &store, const QString &name, QString &into) {
    const QString text = storedText(store, name);
    // The split is only a test: the whole text is stored, so its quotes are still there when the
    // command is split for starting.
    if (!SplitCommand(text).program.isEmpty())
        into = text;
}

}  // namespace

QString UsableSiteAddress(const QString &text) {
    QString t = text.trimmed();
    // Callers append paths that begin with a slash, so a slash left here would be doubled. The
    // loop removes several in a row.
    while (t.endsWith(u'/'))
        t.chop(1);
    // Strict mode refuses a malformed address instead of repairing it. The host test also drops a
    // text that is only a scheme.
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return {};
    // A path appended after a query or fragment would become part of it and no longer name a file
    // on the site.
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    return t;
}

DesktopSettings ReadDesktopSettings(const SettingsStore &store) {
    DesktopSettings s;
    const QString site = UsableSiteAddress(storedText(store, QStringLiteral("SiteAddress")));
    if (!site.isEmpty())
        s.siteAddress = site;
    takeCommand(store, QStringLiteral("Recording Control"), s.recordingControl);
    takeCommand(store, QStringLiteral("Playback Control"), s.playbackControl);
    takeCommand(store, QStringLiteral("Sound Editor"), s.soundEditor);
    return s;
}

ProgramCommand SplitCommand(const QString &command) {
    QStringList words = QProcess::splitCommand(command);
    // An empty program is the one sign of an unusable command, so callers test that field and need
    // not look at the arguments.
    if (words.isEmpty() || words.first().isEmpty())
        return {};
    ProgramCommand c;
    // Taking the first word also removes it from the list: "audacity --x" leaves "audacity" as
    // program and "--x" as the only argument.
    c.program = words.takeFirst();
    c.arguments = words;
    return c;
}

QString ProgramName(const QString &command, const QString &fallback) {
    const ProgramCommand c = SplitCommand(command);
    if (c.program.isEmpty())
        return fallback;
    return QFileInfo(c.program).fileName();
}

// The subject is encoded without exceptions, so "Sentrel Bugs" becomes "Sentrel%20Bugs" and an "&"
// in it cannot begin another field.
QString MailLink(const QString &address, const QString &subject) {
    // The address keeps its "@"; everything that would end or change the link is encoded.
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@"))
           + QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
           + QStringLiteral("&body=");
}

QString FindHelpFile(const QString &startupDir, const QStringList &dataDirs) {
    const QString local = QDir(startupDir).filePath(kHelpFileName);
    if (QFileInfo(local).isFile())
        return QFileInfo(local).absoluteFilePath();
    // The order of the folders decides: the first one that holds the page wins.
    for (const QString &dir : dataDirs) {
        const QString installed = QDir(dir).filePath(QStringLiteral("sentrel/help/") + kHelpFileName);
        if (QFileInfo(installed).isFile())
            return QFileInfo(installed).absoluteFilePath();
    }
    return {};
}

QString FindProgram(const QString &program) {
    if (program.isEmpty())
        return {};
    // A relative path with a slash is resolved against the working folder and is not tried on
    // PATH.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

QString DebianPackageOf(const QString &program) {
    // Only the file name is compared, so "/usr/bin/audacity" matches as "audacity" does; case
    // counts.
    const QString name = QFileInfo(program).fileName();
    if (name == u"pavucontrol")
        return QStringLiteral("pavucontrol");
    if (name == u"xdg-open")
        return QStringLiteral("xdg-utils");
    if (name == u"audacity")
        return QStringLiteral("audacity");
    return {};
}

QString MissingProgramText(const QString &program, const QString &role) {
    // Both values go in by one call, so a "%2" inside a program's name is not taken for the second
    // place mark.
    const QString head = QStringLiteral("Cannot find %1 (%2).").arg(QFileInfo(program).fileName(), role);
    const QString package = DebianPackageOf(program);
    if (package.isEmpty())
        return head
               + QStringLiteral(
                   " Check to see if it is installed on your system, it may also have been moved "
                   "or deleted!");
    return head
           + QStringLiteral(" It is in the Debian package \"%1\": install it with\n\n    sudo apt install %1")
                 .arg(package);
}
