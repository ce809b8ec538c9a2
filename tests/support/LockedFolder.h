#pragma once
// Folders that cannot be written, for tests of what happens then. Header-only, Qt Core only.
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

// Undoes lockFolder(): writable by its owner again.
inline void unlockFolder(const QString &folder) {
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
