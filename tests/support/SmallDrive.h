// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small real drive for tests of full and measured disks: a tmpfs of a given size mounted on
// a folder (made when missing) for the object's life, then unmounted. Mounting needs root: a
// test skips when mounted() is false. Header-only, Qt Core only.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/mount.h>

class SmallDrive {
public:
    // `size` as tmpfs takes it, such as "1m".
    SmallDrive(const QString &folder, const char *size) : m_path(QFile::encodeName(folder)) {
        const QByteArray options = QByteArray("size=") + size;
        m_mounted = QDir().mkpath(folder)
                    && ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDrive() {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    SmallDrive(const SmallDrive &) = delete;
    SmallDrive &operator=(const SmallDrive &) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};
