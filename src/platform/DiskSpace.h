// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free and total space of the file system holding a path. Returns -1 when the space
// cannot be read (no such drive or folder). Bytes. UI thread.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct statvfs;

class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    virtual qint64 freeBytes(const QString &path) const = 0;
    virtual qint64 totalBytes(const QString &path) const = 0;
};

class SystemDiskSpace final : public DiskSpace {
public:
    qint64 freeBytes(const QString &path) const override;
    qint64 totalBytes(const QString &path) const override;

private:
    bool statPath(const QString &path, struct statvfs &out) const;
    mutable QString m_path;     // the last path asked about
    mutable QByteArray m_name;  // and its name on the disk
};
