// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free and total space of a "drive" for the free-space display. Drive 0 is the file system
// of the current directory; 1..26 stand for the drive letters "A".."Z", which this platform
// does not have, so they read as -1 like any other drive that cannot be read. Bytes.
#include <QString>
#include <QtGlobal>

class DiskSpace;

qint64 DiskFreeBytes(const DiskSpace &disk, int drive);
qint64 DiskTotalBytes(const DiskSpace &disk, int drive);

// The free-space label: "Invalid Drive" for a negative count, else "Free Space: N MB" with N
// the count in millions of bytes, rounded to the nearest integer with halves to even.
QString FreeSpaceText(qint64 freeBytes);

// While recording: the status strip's warning when `usableBytes` (what may still be written;
// nothing is said when it is negative: the free space cannot be read) will last less than kDiskWarningSeconds
// of sound at `bytesPerSecond`, the recording format's rate; empty when it lasts longer.
inline constexpr qint64 kDiskWarningSeconds = 600;
QString DiskFullWarning(qint64 usableBytes, qint64 bytesPerSecond);
