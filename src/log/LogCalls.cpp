// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogCalls.h"

#include "log/LogText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr char kStampPrefix[] = "Activity: ";

QString secondsText(qint64 ms) {
    return QString::number(ms / 1000) + u'.' + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'))
        + QStringLiteral("000");
}

}  // namespace

qint64 ReadLogOffset(const QString &field) { return ReadLogOffset(QStringView(field)); }

qint64 ReadLogOffset(QStringView field) {
    // [[days:]hours:]minutes:seconds.milliseconds, blanks around it: minutes and hours of one
    // or two digits, seconds of two, milliseconds of three, days of any number.
    while (!field.isEmpty() && field.front().isSpace())
        field = field.mid(1);
    while (!field.isEmpty() && field.back().isSpace())
        field.chop(1);
    const qsizetype dot = field.lastIndexOf(u'.');
    if (dot < 0)
        return -1;
    const auto digits = [](QStringView s, qsizetype least, qsizetype most) {
        if (s.size() < least || s.size() > most)
            return false;
        for (QChar c : s)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    const QStringView millisText = field.mid(dot + 1);
    QStringView head = field.left(dot);  // everything before the milliseconds
    // The fields before the milliseconds, last first: seconds, minutes, hours, days.
    QStringView parts[4];
    int count = 0;
    for (;;) {
        const qsizetype colon = head.lastIndexOf(u':');
        if (count == 4)
            return -1;
        parts[count++] = colon < 0 ? head : head.mid(colon + 1);
        if (colon < 0)
            break;
        head = head.left(colon);
    }
    if (count < 2 || !digits(millisText, 3, 3) || !digits(parts[0], 2, 2) || !digits(parts[1], 1, 2)
        || (count >= 3 && !digits(parts[2], 1, 2)) || (count == 4 && !digits(parts[3], 1, qsizetype(1) << 30)))
        return -1;
    const qint64 millis = millisText.toLongLong();
    const qint64 seconds = parts[0].toLongLong();
    const qint64 minutes = parts[1].toLongLong();
    const qint64 hours = count >= 3 ? parts[2].toLongLong() : 0;
    const qint64 days = count == 4 ? parts[3].toLongLong() : 0;
    // The leading field may run past its unit (minutes above 59 when it comes first).
    const bool minutesLead = count == 2;
    const bool hoursLead = count == 3;
    if (seconds > 59 || (!minutesLead && minutes > 59) || (!minutesLead && !hoursLead && hours > 23))
        return -1;
    return ((days * 24 + hours) * 60 + minutes) * 60000 + seconds * 1000 + millis;
}

namespace {
template <typename Items>
QVector<LogCall> callsOf(const Items &items) {
    QVector<LogCall> calls;
    QString stamp;
    bool stampBefore = false;
    // Rows of one day (or one second) share the text of their date (or time): one copy
    // held for all of them, not one per call of a long night's log.
    QString date, time;
    calls.reserve(items.size());  // at most one call a line: no room grown past what is needed
    for (int i = 0; i < items.size(); ++i) {
        const QString line = items[i];
        if (line.startsWith(QLatin1String(kStampPrefix))) {
            stamp = line.mid(int(qstrlen(kStampPrefix)));
            stampBefore = true;
            continue;
        }
        const QList<QStringView> f = QStringView(line).split(u',');
        const qint64 start = f.size() >= 4 ? ReadLogOffset(f[2]) : -1;
        if (start < 0) {
            stampBefore = false;
            continue;
        }
        LogCall c;
        c.item = i;
        c.startMs = start;
        c.finishMs = f.size() >= 5 ? ReadLogOffset(f[3]) : -1;
        if (f[0].trimmed() != date)
            date = f[0].trimmed().toString();
        if (f[1].trimmed() != time)
            time = f[1].trimmed().toString();
        c.date = date;
        c.time = time;
        if (stampBefore)
            c.stamp = stamp;
        stampBefore = false;
        calls.append(std::move(c));
    }
    return calls;
}
}  // namespace

QVector<LogCall> CallsOfLog(const QStringList &items) {
    return callsOf(items);
}

QVector<LogCall> CallsOfLog(const LogLines &items) {
    return callsOf(items);
}

int CallAtPosition(const QVector<LogCall> &calls, qint64 positionMs) {
    int at = -1;
    for (int i = 0; i < calls.size(); ++i)
        if (calls[i].startMs <= positionMs)
            at = i;
    return at;
}

int NextCall(const QVector<LogCall> &calls, qint64 positionMs) {
    for (int i = std::max(0, CallAtPosition(calls, positionMs)); i < calls.size(); ++i)
        if (calls[i].startMs > positionMs)
            return i;
    return -1;
}

int PreviousCall(const QVector<LogCall> &calls, qint64 positionMs) {
    if (calls.isEmpty())
        return -1;
    return std::max(0, CallAtPosition(calls, positionMs) - 1);
}

qint64 CallEndMs(const LogCall &call, qint64 recordingLengthMs) {
    const qint64 end = call.finishMs >= 0 ? call.finishMs : recordingLengthMs;
    return std::max(call.startMs, end);
}

QString CallLabelText(const LogCall &call) {
    QString text = call.date + u' ' + call.time;
    if (!call.stamp.isEmpty())
        text += u' ' + call.stamp;
    // One label per line, its fields split at tabs: neither may come from a stamp.
    for (QChar &ch : text)
        if (ch == u'\t' || ch == u'\r' || ch == u'\n')
            ch = u' ';
    return text;
}

QString LabelTrackText(const QVector<LogCall> &calls, qint64 recordingLengthMs) {
    QString out;
    for (const LogCall &c : calls)
        out += secondsText(c.startMs) + u'\t' + secondsText(CallEndMs(c, recordingLengthMs)) + u'\t'
            + CallLabelText(c) + u'\n';
    return out;
}

QVector<TrackLabel> ReadLabelTrack(const QString &text) {
    QVector<TrackLabel> labels;
    for (const QString &line : SplitLogLines(text)) {
        const QStringList f = line.split(u'\t');
        if (f.size() < 3)
            continue;
        bool okStart = false, okEnd = false;
        const double start = f[0].toDouble(&okStart);
        const double end = f[1].toDouble(&okEnd);
        if (!okStart || !okEnd)
            continue;
        labels.append({qint64(std::llround(start * 1000)), qint64(std::llround(end * 1000)),
                       f.mid(2).join(u'\t')});
    }
    return labels;
}

QString LabelTrackPathFor(const QString &logPath) { return ChangeFileExt(logPath, QStringLiteral(".labels.txt")); }
