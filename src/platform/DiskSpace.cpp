// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DiskSpace.h"

#include <QFileInfo>
#include <sys/statvfs.h>

namespace {
bool statPath(const QString &path, struct statvfs &out) {
    if (path.isEmpty())
        return false;
    // A file that does not exist yet is measured by its folder.
    QFileInfo info(path);
    QString probe = info.exists() ? info.absoluteFilePath() : info.absolutePath();
    return ::statvfs(QFile::encodeName(probe).constData(), &out) == 0;
}
}  // namespace

qint64 SystemDiskSpace::freeBytes(const QString &path) const {
    struct statvfs s {};
    if (!statPath(path, s))
        return -1;
    return static_cast<qint64>(s.f_bavail) * static_cast<qint64>(s.f_frsize);
}

qint64 SystemDiskSpace::totalBytes(const QString &path) const {
    struct statvfs s {};
    if (!statPath(path, s))
        return -1;
    return static_cast<qint64>(s.f_blocks) * static_cast<qint64>(s.f_frsize);
}
