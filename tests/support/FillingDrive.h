// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drive of `capacity` bytes for the free-space seam, holding only the file asked about (as
// far as it has reached the disk) and what other programs took: a recording fills it by its
// own writes. Counts the readings. Header-only.
#include "platform/DiskSpace.h"

#include <QFileInfo>
#include <QString>

class FillingDrive final : public DiskSpace {
public:
    qint64 capacity = 0;
    qint64 takenByOthers = 0;
    mutable int reads = 0;
    qint64 freeBytes(const QString &path) const override {
        ++reads;
        return capacity - takenByOthers - QFileInfo(path).size();
    }
    qint64 totalBytes(const QString &) const override { return capacity; }
};
