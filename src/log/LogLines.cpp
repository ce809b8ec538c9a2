// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogLines.h"

#include "log/LogReading.h"
#include "log/LogText.h"

// Keeps lines as one run of encoded bytes with the running end of each, so line i begins where
// line i - 1 ends and reading it needs no search. Text that changes when encoded and decoded again
// goes whole into a hash under the line's index and adds no bytes, which leaves that line an empty
// range. So a line being added needs its bytes or its hash entry first, then exactly one new end,
// and joining two sets shifts both the ends and the hash keys.
LogLines LogLines::fromLogBytes(const QByteArray &bytes, qsizetype first) {
    LogLines lines;
    // The lines are shorter than the bytes by their line ends: one pass to size, one to copy.
    qsizetype count = 0, kept = 0;
    ForEachLogLine(bytes, [&](qsizetype, qsizetype length) {
        if (count++ >= first)
            kept += length;
    });
    // Too few lines give an empty result here, before count - first could turn negative for the
    // reserve.
    if (count <= first)
        return lines;
    lines.m_bytes.reserve(kept);
    lines.m_ends.reserve(count - first);
    qsizetype index = 0;
    ForEachLogLine(bytes, [&](qsizetype start, qsizetype length) {
        if (index++ < first)
            return;
        lines.m_bytes.append(bytes.constData() + start, length);
        lines.m_ends.append(lines.m_bytes.size());
    });
    return lines;
}

LogLines LogLines::fromStrings(const QStringList &strings) {
    LogLines lines;
    lines.append(strings);
    return lines;
}

QString LogLines::at(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < size());
    const qint64 begin = i == 0 ? 0 : m_ends[i - 1];
    const qint64 end = m_ends[i];
    // An empty range is either an empty line or one held as text, so the hash is asked only then.
    if (begin == end && !m_wide.isEmpty()) {
        const auto wide = m_wide.constFind(i);
        if (wide != m_wide.cend())
            return *wide;
    }
    return DecodeLogText(m_bytes.constData() + begin, qsizetype(end - begin));
}

bool LogLines::bytesAt(qsizetype i, const char **bytes, qsizetype *length) const {
    Q_ASSERT(i >= 0 && i < size());
    const qint64 begin = i == 0 ? 0 : m_ends[i - 1];
    const qint64 end = m_ends[i];
    if (begin == end && !m_wide.isEmpty() && m_wide.contains(i))
        return false;
    *bytes = m_bytes.constData() + begin;
    *length = qsizetype(end - begin);
    return true;
}

void LogLines::append(const QString &line) {
    const QByteArray bytes = EncodeLogText(line);
    if (DecodeLogText(bytes) == line)
        m_bytes.append(bytes);
    else
        m_wide.insert(m_ends.size(), line);
    m_ends.append(m_bytes.size());
}

void LogLines::append(const QStringList &lines) {
    m_ends.reserve(m_ends.size() + lines.size());
    for (const QString &line : lines)
        append(line);
}

void LogLines::append(const LogLines &lines) {
    if (isEmpty()) {
        *this = lines;
        return;
    }
    const qsizetype base = size();
    const qint64 offset = m_bytes.size();
    m_bytes.append(lines.m_bytes);
    m_ends.reserve(base + lines.size());
    // Ends 5 and 8 joined by ends 3 and 7 become 5, 8, 11 and 15; a hash key 0 of the added lines
    // becomes 2.
    for (qint64 end : lines.m_ends)
        m_ends.append(end + offset);
    for (auto it = lines.m_wide.cbegin(); it != lines.m_wide.cend(); ++it)
        m_wide.insert(base + it.key(), it.value());
}

void LogLines::clear() {
    m_bytes.clear();
    m_ends.clear();
    m_wide.clear();
}

QStringList LogLines::toStringList() const {
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}
