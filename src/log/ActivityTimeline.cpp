// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/ActivityTimeline.h"

#include <algorithm>

namespace {

// Places the calls of a log on the wall clock. setCalls reads each call's date and time text
// through ReadLogWallClock, adds the call's length to get a bar, widens the span of the bars to
// whole hours and counts calls per hour. xOf and barAt work from that stored span and those bars,
// so setCalls has to run first, and each run replaces the earlier result.
QDateTime wholeHour(const QDateTime &t) {
    return QDateTime(t.date(), QTime(t.time().hour(), 0));
}

}  // namespace

QDateTime ReadLogWallClock(const QString &date, const QString &time, const QLocale &locale) {
    QDate d = locale.toDate(date.trimmed(), QLocale::ShortFormat);
    // Logs made on other desktops: the common short forms, day before month first.
    for (const char *form : {"dd/MM/yyyy", "d/M/yyyy", "MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd",
                             "dd.MM.yyyy", "d.M.yyyy", "dd-MM-yyyy", "d MMM yyyy", "dd/MM/yy", "M/d/yy"}) {
        // Tested before each form, so the locale's own reading wins and the first form that fits
        // ends the search. When the locale cannot read it, 03/04/2024 becomes 3 April, while
        // 04/25/2024 fails the day-first forms and is read by MM/dd/yyyy.
        if (d.isValid())
            break;
        d = QDate::fromString(date.trimmed(), QString::fromLatin1(form));
    }
    // Qt reads a two-digit year as 19xx: 24 arrives as 1924 and becomes 2024, while 75 stays 1975.
    if (d.isValid() && d.year() < 1970)
        d = d.addYears(100);  // a two-digit year is of this century
    QTime t = locale.toTime(time.trimmed(), QLocale::LongFormat);
    for (const char *form : {"HH:mm:ss", "H:mm:ss", "h:mm:ss AP", "h:mm:ss ap", "HH.mm.ss", "HH:mm"}) {
        if (t.isValid())
            break;
        t = QTime::fromString(time.trimmed(), QString::fromLatin1(form));
    }
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

void ActivityTimeline::setCalls(const QVector<LogCall> &calls, const QLocale &locale, qint64 recordingLengthMs) {
    m_bars.clear();
    m_hours.clear();
    m_start = m_end = QDateTime();
    m_unplaced = 0;
    for (const LogCall &c : calls) {
        const QDateTime begin = ReadLogWallClock(c.date, c.time, locale);
        if (!begin.isValid()) {
            ++m_unplaced;
            continue;
        }
        m_bars.append({c.item, begin, begin.addMSecs(CallEndMs(c, recordingLengthMs) - c.startMs)});
    }
    if (m_bars.isEmpty())
        return;
    QDateTime first = m_bars.first().begin, last = m_bars.first().end;
    for (const TimelineBar &b : m_bars) {
        first = std::min(first, b.begin);
        last = std::max(last, b.end);
    }
    m_start = wholeHour(first);
    m_end = wholeHour(last);
    // Rounds the end up: a last end of 10:20 gives 11:00, but exactly 11:00 stays. The second test
    // gives a lone zero-length call at 10:00 an hour, so the span is not empty.
    if (m_end < last || m_end <= m_start)
        m_end = m_end.addSecs(3600);
    for (QDateTime h = m_start; h < m_end; h = h.addSecs(3600)) {
        const QDateTime next = h.addSecs(3600);
        const int n = int(std::count_if(m_bars.begin(), m_bars.end(),
                                        [&](const TimelineBar &b) { return b.begin >= h && b.begin < next; }));
        m_hours.append({h, n});
    }
}

double ActivityTimeline::xOf(const QDateTime &t, double width) const {
    if (!m_start.isValid())
        return 0;
    const double span = double(m_start.msecsTo(m_end));
    // With a span of 10:00 to 12:00 and width 600, 10:30 lies at 150. Moments outside the span are
    // not clamped.
    return span <= 0 ? 0 : width * double(m_start.msecsTo(t)) / span;
}

int ActivityTimeline::barAt(double x, double width, double minWidth) const {
    for (int i = int(m_bars.size()) - 1; i >= 0; --i) {
        const double x0 = xOf(m_bars[i].begin, width);
        const double x1 = std::max(xOf(m_bars[i].end, width), x0 + minWidth);
        if (x >= x0 && x < x1)
            return i;
    }
    return -1;
}
