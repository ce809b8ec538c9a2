// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/RecordingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <filesystem>
#include <unistd.h>

namespace {

// Chooses the folder for recordings and makes it ready for use. The per-user path comes from the
// environment or, failing that, from the text of user-dirs.dirs; working it out creates nothing on
// disk. Preparing a folder runs in a fixed order: create it, prove that it takes a file, then fill
// in the missing lists. Failures come back as text for the user, with an empty text meaning
// success, and no state is kept between calls.
const char *const kListNames[] = {"prefix.txt", "mylist.txt"};

QString nativePath(const QString &path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

// Empty when a new file can be made in `folder`, else the system's reason.
QString writeProbe(const QString &folder) {
    // mkstemp overwrites the six X with the name it chose, so the buffer must be writable, and
    // afterwards it holds the name to unlink.
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".sentrel-probe-XXXXXX")));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(pattern.constData());
    return {};
}

}  // namespace

QString MusicFolderFromUserDirs(const QString &userDirsText, const QString &home) {
    const QString homeClean = QDir::cleanPath(home);
    QString found;
    const QStringList lines = userDirsText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (!line.startsWith(QLatin1String("XDG_MUSIC_DIR=")))
            continue;
        QString value = line.mid(int(qstrlen("XDG_MUSIC_DIR="))).trimmed();
        // The size test matters for a lone quote, which both starts and ends with one.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // With home /home/u, "$HOME/Music" becomes /home/u/Music; 5 is the length of "$HOME".
        if (value.startsWith(QLatin1String("$HOME")))
            value = homeClean + value.mid(5);
        else if (!value.startsWith(QLatin1Char('/')))
            continue;  // the file's format allows only these two forms
        found = value;  // the last line wins, as for the shell that reads the file
    }
    // Both sides are cleaned before comparing, so "$HOME/" with its trailing slash also counts as
    // the home folder.
    if (found.isEmpty() || QDir::cleanPath(found) == homeClean)
        return {};
    return QDir::cleanPath(found);
}

QString PerUserRecordingsFolder() {
    const QString home = QDir::homePath();
    QString music = qEnvironmentVariable("XDG_MUSIC_DIR");
    // A variable that names the home folder itself is treated like an unset one, and the file is
    // asked instead.
    if (music.isEmpty() || QDir::cleanPath(music) == QDir::cleanPath(home)) {
        QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
            configHome = home + QStringLiteral("/.config");
        QFile dirs(configHome + QStringLiteral("/user-dirs.dirs"));
        // Drops a value that named the home folder; if the file cannot be opened, the empty text
        // leads to the fallback below.
        music.clear();
        if (dirs.open(QIODevice::ReadOnly | QIODevice::Text))
            music = MusicFolderFromUserDirs(QString::fromUtf8(dirs.readAll()), home);
    }
    return QDir::cleanPath((music.isEmpty() ? home : music) + QStringLiteral("/Sentrel"));
}

QStringList DefaultListFolders(const QString &programDir) {
    QStringList folders;
    // An empty program folder would otherwise turn into /share/sentrel at the root. /usr/bin gives
    // /usr/share/sentrel.
    if (!programDir.isEmpty())
        folders.append(QDir::cleanPath(programDir + QStringLiteral("/../share/sentrel")));
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString f = QDir::cleanPath(data + QStringLiteral("/sentrel"));
        // The system's data folders can include the one already found beside the program; it keeps
        // its earlier, preferred place.
        if (!folders.contains(f))
            folders.append(f);
    }
    return folders;
}

// Unlike PrepareRecordingsFolder this creates no folder, so a missing one is reported with the
// probe's reason.
QString CheckFolderWritable(const QString &folder) {
    const QString reason = writeProbe(folder);
    if (reason.isEmpty())
        return {};
    return QStringLiteral("Recordings cannot be written in the folder %1: %2.").arg(nativePath(folder), reason);
}

RecordingsFolderResult PrepareRecordingsFolder(const QString &folder, const QStringList &listFolders) {
    RecordingsFolderResult result;
    std::error_code ec;
    // With an error code given, a file system failure is returned rather than thrown. A folder
    // that already exists is no error.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
    if (ec) {
        result.error = QStringLiteral("The recordings folder %1 cannot be created: %2.")
                           .arg(nativePath(folder), QString::fromLocal8Bit(ec.message().c_str()));
        return result;
    }
    // Creation also succeeds for an existing folder that is read-only, so only the probe shows
    // that files can be made.
    if (const QString reason = writeProbe(folder); !reason.isEmpty()) {
        result.error =
            QStringLiteral("Recordings cannot be written in the folder %1: %2.").arg(nativePath(folder), reason);
        return result;
    }
    for (const char *name : kListNames) {
        const QString target = QDir(folder).filePath(QString::fromLatin1(name));
        // A dangling link counts as a list the user put there.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // Each list is searched for on its own, so the two may come from different folders. The
        // first folder that holds the file ends the search.
        for (const QString &from : listFolders) {
            const QString source = QDir(from).filePath(QString::fromLatin1(name));
            if (!QFileInfo(source).isFile())
                continue;
            // QFile::copy does not overwrite. A failed copy leaves the name out of `copied` but
            // does not set `error`.
            if (QFile::copy(source, target)) {
                // The copy is the user's own list to edit, whatever the installed file's mode.
                QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
                result.copied.append(QString::fromLatin1(name));
            }
            break;
        }
    }
    return result;
}
