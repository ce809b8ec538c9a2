// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wall clock seam. The window reads the date and time only through this, so tests can set
// and move it. UI thread only.
#include <QDateTime>

#include <chrono>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;  // local time
    // The same moment as milliseconds since 1970-01-01 UTC. For timing that needs no time of
    // day: a clock may answer it without looking up the time zone, which local time costs on
    // every reading.
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds of a clock that is never set, for spacing ticks; only differences between
    // two readings mean anything. By default the system's steady clock, also for clocks
    // whose time of day a test sets.
    virtual qint64 steadyMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
