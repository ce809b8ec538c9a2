// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folders and files that cannot be written, for tests of what happens then. Header-only, Qt
// Core only.
#include <QFile>
#include <QProcess>
#include <QString>
#include <unistd.h>

// Makes the folder unwritable: its mode, and for root (whom modes do not stop) the
// immutable attribute. False when neither holds here (the caller then skips); call
// unlockFolder() either way.
inline bool lockFolder(const QString &folder) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    QFile probe(folder + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        return false;
    }
    return true;
}

namespace lockedfolder_detail {
// Runs a system command quietly; true when it succeeded.
inline bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
}  // namespace lockedfolder_detail

// Makes the file unwritable, also for root: its mode, and for root (whom modes do not stop)
// a read-only bind mount of the file onto itself. False when the file can still be written
// here; call unlockFile() either way.
inline bool lockFile(const QString &file) {
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    if (geteuid() == 0 && lockedfolder_detail::run(QStringLiteral("mount"), {QStringLiteral("--bind"), file, file}))
        lockedfolder_detail::run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), file});
    QFile probe(file);
    return !probe.open(QIODevice::Append);
}

// Undoes lockFile(): writable by its owner again.
inline bool unlockFile(const QString &file) {
    if (geteuid() == 0)
        lockedfolder_detail::run(QStringLiteral("umount"), {file});
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Undoes lockFolder(): writable by its owner again.
inline void unlockFolder(const QString &folder) {
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
