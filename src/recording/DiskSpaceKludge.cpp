// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/DiskSpaceKludge.h"

#include "platform/DiskSpace.h"

#include <QDir>

namespace {

// The folder whose file system a drive number names; empty when there is none.
QString driveRoot(int drive) { return drive == 0 ? QDir::currentPath() : QString(); }

}  // namespace

// Any drive but 0 has an empty root and gives -1 without `disk` being asked.
qint64 DiskFreeBytes(const DiskSpace &disk, int drive) {
    const QString root = driveRoot(drive);
    return root.isEmpty() ? -1 : disk.freeBytes(root);
}

qint64 DiskTotalBytes(const DiskSpace &disk, int drive) {
    const QString root = driveRoot(drive);
    return root.isEmpty() ? -1 : disk.totalBytes(root);
}

QString FreeSpaceText(qint64 freeBytes) {
    if (freeBytes < 0)
        return QStringLiteral("Invalid Drive");
    constexpr qint64 kMega = 1000000;
    qint64 n = freeBytes / kMega;
    const qint64 r = freeBytes % kMega;
    // An exact half goes up only from an odd count: 2500000 bytes stay at 2 MB, 3500000 become 4
    // MB.
    if (r > kMega / 2 || (r == kMega / 2 && (n & 1)))
        ++n;
    return QStringLiteral("Free Space: ") + QString::number(n) + QStringLiteral(" MB");
}

// At 16000 bytes per second the warning starts below 9600000 bytes. A rate of zero or less returns
// early, which also keeps the division below from dividing by zero.
QString DiskFullWarning(qint64 usableBytes, qint64 bytesPerSecond) {
    if (usableBytes < 0 || bytesPerSecond <= 0 || usableBytes >= kDiskWarningSeconds * bytesPerSecond)
        return {};
    const qint64 seconds = usableBytes / bytesPerSecond;
    if (seconds < 60)
        return QStringLiteral("Disk nearly full: less than a minute of recording left");
    // Whole minutes, rounded down: 119 seconds read as 1 min, and 9 is the highest figure since
    // 600 seconds give no warning.
    return QStringLiteral("Disk nearly full: %1 min of recording left").arg(seconds / 60);
}
