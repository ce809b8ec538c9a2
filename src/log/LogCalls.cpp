// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogCalls.h"

#include "log/LogText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace {

QString secondsText(qint64 ms) {
    return QString::number(ms / 1000) + u'.' + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'))
        + QStringLiteral("000");
}

}  // namespace

namespace {

// The calls are read from the lines as they are held: a line of text as its UTF-16 units, a
// line of the log as its bytes, each byte standing for the character it decodes to. One
// reader serves both, so that both give the same calls.
const std::array<char16_t, 256> kByteCharacters = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        t[std::size_t(b)] = DecodeLogText(&c, 1).at(0).unicode();
    }
    return t;
}();

struct TextUnits {
    using Unit = QChar;
    static char16_t code(QChar c) { return c.unicode(); }
    static QString text(const QChar *begin, const QChar *end) { return QString(begin, end - begin); }
};

struct LogBytes {
    using Unit = char;
    static char16_t code(char c) { return kByteCharacters[uchar(c)]; }
    static QString text(const char *begin, const char *end) { return DecodeLogText(begin, end - begin); }
};

template <typename U>
bool isBlank(typename U::Unit c) {
    return QChar::isSpace(char32_t(U::code(c)));
}

// [begin, end) without the blanks around it.
template <typename U>
void trim(const typename U::Unit *&begin, const typename U::Unit *&end) {
    while (begin != end && isBlank<U>(*begin))
        ++begin;
    while (end != begin && isBlank<U>(end[-1]))
        --end;
}

// The value of the digits [begin, end), which are `least` to `most` digits; -1 when they are
// not, or their value is above `limit`.
template <typename U>
qint64 digitsValue(const typename U::Unit *begin, const typename U::Unit *end, qsizetype least,
                   qsizetype most, qint64 limit) {
    if (end - begin < least || end - begin > most)
        return -1;
    qint64 value = 0;
    for (; begin != end; ++begin) {
        const char16_t code = U::code(*begin);
        if (code < u'0' || code > u'9')
            return -1;
        value = value * 10 + (code - u'0');
        if (value > limit)
            return -1;
    }
    return value;
}

template <typename U>
qint64 readOffset(const typename U::Unit *begin, const typename U::Unit *end) {
    using Unit = typename U::Unit;
    // [[days:]hours:]minutes:seconds.milliseconds, blanks around it: minutes and hours of one
    // or two digits, seconds of two, milliseconds of three, days of any number.
    trim<U>(begin, end);
    const Unit *dot = end;
    while (dot != begin && U::code(dot[-1]) != u'.')
        --dot;
    if (dot == begin)
        return -1;
    --dot;
    // The fields before the milliseconds, last first: seconds, minutes, hours, days.
    const Unit *from[4];
    const Unit *to[4];
    int count = 0;
    const Unit *fieldEnd = dot;
    for (const Unit *p = dot;; --p) {
        if (p == begin || U::code(p[-1]) == u':') {
            if (count == 4)
                return -1;
            from[count] = p;
            to[count++] = fieldEnd;
            if (p == begin)
                break;
            fieldEnd = p - 1;  // the colon; the next field ends there
        }
    }
    if (count < 2)
        return -1;
    // Days only as many as leave the offset a number of milliseconds.
    constexpr qint64 kDayMs = 86400000;
    constexpr qint64 kMostDays = (std::numeric_limits<qint64>::max() - (kDayMs - 1)) / kDayMs;
    const qint64 millis = digitsValue<U>(dot + 1, end, 3, 3, 999);
    const qint64 seconds = digitsValue<U>(from[0], to[0], 2, 2, 99);
    const qint64 minutes = digitsValue<U>(from[1], to[1], 1, 2, 99);
    const qint64 hours = count >= 3 ? digitsValue<U>(from[2], to[2], 1, 2, 99) : 0;
    const qint64 days =
        count == 4 ? digitsValue<U>(from[3], to[3], 1, std::numeric_limits<qsizetype>::max(), kMostDays) : 0;
    if (millis < 0 || seconds < 0 || minutes < 0 || hours < 0 || days < 0)
        return -1;
    // The leading field may run past its unit (minutes above 59 when it comes first).
    const bool minutesLead = count == 2;
    const bool hoursLead = count == 3;
    if (seconds > 59 || (!minutesLead && minutes > 59) || (!minutesLead && !hoursLead && hours > 23))
        return -1;
    return ((days * 24 + hours) * 60 + minutes) * 60000 + seconds * 1000 + millis;
}

}  // namespace

qint64 ReadLogOffset(const QString &field) {
    return ReadLogOffset(QStringView(field));
}

qint64 ReadLogOffset(QStringView field) {
    return readOffset<TextUnits>(field.data(), field.data() + field.size());
}

namespace {

// Reads the calls line by line, keeping what a row needs from the lines before it.
class CallReader {
public:
    explicit CallReader(qsizetype lines) {
        m_calls.reserve(lines);  // at most one call a line: no room grown past what is needed
    }

    template <typename U>
    void read(int item, const typename U::Unit *begin, const typename U::Unit *end) {
        using Unit = typename U::Unit;
        if (startsWith<U>(begin, end, kStampPrefix)) {
            m_stamp = U::text(begin + kStampPrefix.size(), end);
            m_stampBefore = true;
            return;
        }
        const Unit *commas[4];
        const int count = findCommas<U>(begin, end, commas);
        const qint64 start = count >= 3 ? readOffset<U>(commas[1] + 1, commas[2]) : -1;
        if (start < 0) {
            m_stampBefore = false;
            return;
        }
        const qint64 finish = count >= 4 ? readOffset<U>(commas[2] + 1, commas[3]) : -1;
        // Rows of one day (or one second) share the text of their date (or time): one copy
        // held for all of them, not one per call of a long night's log.
        keepText<U>(m_date, begin, commas[0]);
        keepText<U>(m_time, commas[0] + 1, commas[1]);
        LogCall &c = m_calls.emplaceBack();
        c.item = item;
        c.startMs = start;
        c.finishMs = finish;
        c.date = m_date;
        c.time = m_time;
        if (m_stampBefore)
            c.stamp = m_stamp;
        m_stampBefore = false;
    }

    QVector<LogCall> take() { return std::move(m_calls); }

    // Where the call of a line starts; -1 when the line is no call.
    template <typename U>
    static qint64 startOf(const typename U::Unit *begin, const typename U::Unit *end) {
        if (startsWith<U>(begin, end, kStampPrefix))
            return -1;
        const typename U::Unit *commas[4];
        return findCommas<U>(begin, end, commas) >= 3 ? readOffset<U>(commas[1] + 1, commas[2]) : -1;
    }

private:
    // A row: date, time, start, finish, duration, its fields split at the first four commas;
    // a row closed during its burst ends after the start. Returns how many there are.
    template <typename U>
    static int findCommas(const typename U::Unit *begin, const typename U::Unit *end,
                          const typename U::Unit *(&commas)[4]) {
        int count = 0;
        for (const typename U::Unit *p = begin; p != end && count < 4; ++p)
            if (U::code(*p) == u',')
                commas[count++] = p;
        return count;
    }

    static constexpr std::string_view kStampPrefix = "Activity: ";

    template <typename U>
    static bool startsWith(const typename U::Unit *begin, const typename U::Unit *end,
                           std::string_view prefix) {
        if (end - begin < qsizetype(prefix.size()))
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (U::code(begin[i]) != char16_t(uchar(prefix[i])))
                return false;
        return true;
    }

    // Sets `kept` to the field [begin, end) without its blanks, unless it already is that.
    template <typename U>
    static void keepText(QString &kept, const typename U::Unit *begin, const typename U::Unit *end) {
        trim<U>(begin, end);
        bool same = kept.size() == end - begin;
        for (qsizetype i = 0; same && i < kept.size(); ++i)
            same = kept.at(i).unicode() == U::code(begin[i]);
        if (!same)
            kept = U::text(begin, end);
    }

    QVector<LogCall> m_calls;
    QString m_stamp;
    bool m_stampBefore = false;
    QString m_date, m_time;
};

}  // namespace

QVector<LogCall> CallsOfLog(const QStringList &items) {
    CallReader reader(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const QString &line = items[i];
        reader.read<TextUnits>(i, line.constData(), line.constData() + line.size());
    }
    return reader.take();
}

namespace {

// Calls `read.template operator()<Units>(i, begin, end)` for the lines [from, to) as they are
// held: a line of the log as its bytes, one that the encoding cannot hold as its text.
template <typename Read>
void readHeldLines(const LogLines &items, int from, int to, Read &&read) {
    for (int i = from; i < to; ++i) {
        const char *bytes = nullptr;
        qsizetype length = 0;
        if (items.bytesAt(i, &bytes, &length)) {
            read.template operator()<LogBytes>(i, bytes, bytes + length);
        } else {
            const QString line = items.at(i);
            read.template operator()<TextUnits>(i, line.constData(), line.constData() + line.size());
        }
    }
}

template <typename Calls>
int callAtPosition(const Calls &calls, qint64 positionMs) {
    int at = -1;
    for (int i = 0; i < calls.size(); ++i)
        if (calls[i].startMs <= positionMs)
            at = i;
    return at;
}

template <typename Calls>
int nextCall(const Calls &calls, qint64 positionMs) {
    for (int i = std::max(0, callAtPosition(calls, positionMs)); i < calls.size(); ++i)
        if (calls[i].startMs > positionMs)
            return i;
    return -1;
}

template <typename Calls>
int previousCall(const Calls &calls, qint64 positionMs) {
    if (calls.isEmpty())
        return -1;
    return std::max(0, callAtPosition(calls, positionMs) - 1);
}

}  // namespace

QVector<LogCall> CallsOfLog(const LogLines &items) {
    // The lines as the window holds them, read without being decoded: only the date, time and
    // stamp of a call are.
    CallReader reader(items.size());
    readHeldLines(items, 0, int(items.size()),
                  [&reader]<typename U>(int i, const typename U::Unit *begin, const typename U::Unit *end) {
                      reader.read<U>(i, begin, end);
                  });
    return reader.take();
}

QVector<CallStart> CallStartsOfLog(const LogLines &items) {
    QVector<CallStart> starts;
    starts.reserve(items.size());  // at most one call a line; room never used is never touched
    readHeldLines(items, 0, int(items.size()),
                  [&starts]<typename U>(int i, const typename U::Unit *begin, const typename U::Unit *end) {
                      const qint64 start = CallReader::startOf<U>(begin, end);
                      if (start >= 0)
                          starts.append({i, start});
                  });
    return starts;
}

LogCall CallOfItem(const LogLines &items, int item) {
    if (item < 0 || item >= items.size())
        return {};
    // The row, and the line before it for its stamp.
    CallReader reader(2);
    readHeldLines(items, std::max(0, item - 1), item + 1,
                  [&reader]<typename U>(int i, const typename U::Unit *begin, const typename U::Unit *end) {
                      reader.read<U>(i, begin, end);
                  });
    QVector<LogCall> calls = reader.take();
    if (calls.isEmpty() || calls.constLast().item != item)
        return {};
    return calls.takeLast();
}

int CallAtPosition(const QVector<LogCall> &calls, qint64 positionMs) {
    return callAtPosition(calls, positionMs);
}
int NextCall(const QVector<LogCall> &calls, qint64 positionMs) {
    return nextCall(calls, positionMs);
}
int PreviousCall(const QVector<LogCall> &calls, qint64 positionMs) {
    return previousCall(calls, positionMs);
}
int NextCallStart(const QVector<CallStart> &calls, qint64 positionMs) {
    return nextCall(calls, positionMs);
}
int PreviousCallStart(const QVector<CallStart> &calls, qint64 positionMs) {
    return previousCall(calls, positionMs);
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
