// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The activity timeline's model: the calls of a log placed on the wall clock as bars, the
// whole hours they span with the number of calls that began in each, and the mapping
// between the clock and a strip of a given width. Pure; UI thread.
#include "log/LogCalls.h"

#include <QDateTime>
#include <QLocale>
#include <QVector>

// A row's date and time as the log holds them (the desktop's short date and long time
// forms, of this desktop or another), or an invalid value when they cannot be read.
QDateTime ReadLogWallClock(const QString &date, const QString &time, const QLocale &locale);

struct TimelineBar {
    int item = -1;  // the call's log window item
    QDateTime begin, end;
    friend bool operator==(const TimelineBar &, const TimelineBar &) = default;
};

struct TimelineHour {
    QDateTime hour;  // a whole hour
    int calls = 0;   // calls that began within it
    friend bool operator==(const TimelineHour &, const TimelineHour &) = default;
};

class ActivityTimeline {
public:
    // recordingLengthMs ends a row without finish (see CallEndMs).
    void setCalls(const QVector<LogCall> &calls, const QLocale &locale, qint64 recordingLengthMs);

    const QVector<TimelineBar> &bars() const { return m_bars; }
    // Every hour from the first call's to the last call's end.
    const QVector<TimelineHour> &hours() const { return m_hours; }
    // Calls whose date or time could not be read: they have no bar.
    int unplaced() const { return m_unplaced; }
    // The whole hours around the bars; invalid without bars.
    QDateTime spanStart() const { return m_start; }
    QDateTime spanEnd() const { return m_end; }

    // The place of a moment on a strip `width` wide (0 at spanStart, width at spanEnd).
    double xOf(const QDateTime &t, double width) const;
    // The bar drawn under x: a bar is at least minWidth wide; where bars overlap the later
    // one, which is drawn on top. -1 when none.
    int barAt(double x, double width, double minWidth) const;

private:
    QVector<TimelineBar> m_bars;
    QVector<TimelineHour> m_hours;
    QDateTime m_start, m_end;
    int m_unplaced = 0;
};
