// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DiskSpace.h"

#include <QFileInfo>
#include <sys/statvfs.h>

namespace {
bool statFolderOf(const QString &path, struct statvfs &out) {
    return ::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &out) == 0;
}
}  // namespace

// One system call for a path that exists: a recording asks before every buffer it writes.
bool SystemDiskSpace::statPath(const QString &path, struct statvfs &out) const {
    if (path.isEmpty())
        return false;
    if (path != m_path) {
        m_path = path;
        m_name = QFile::encodeName(path);
    }
    if (::statvfs(m_name.constData(), &out) == 0)
        return true;
    // A file that does not exist yet is measured by its folder.
    return statFolderOf(path, out);
}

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
