// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wall clock seam. The window reads the date and time only through this, so tests can set
// and move it. UI thread only.
#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time
    // The same moment as milliseconds since 1970-01-01 UTC. For timing that needs no time of
    // day: a clock may answer it without looking up the time zone, which local time costs on
    // every reading.
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
