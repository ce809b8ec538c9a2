// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of an activity log held compactly: their bytes in the log's encoding one after
// the other and where each ends, a line decoded only when it is asked for. A long night's
// log costs its size on disk and eight bytes a line, not an object per line. UI thread.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogLines {
public:
    LogLines() = default;
    // The lines of `bytes` split as ForEachLogLine splits (CR LF, LF or a lone CR; a line
    // kept to its first kMaxLogLineBytes bytes), from line `first` on.
    static LogLines fromLogBytes(const QByteArray &bytes, qsizetype first = 0);
    static LogLines fromStrings(const QStringList &lines);

    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    // Line i as text; i in [0, size()).
    QString at(qsizetype i) const;
    QString operator[](qsizetype i) const { return at(i); }
    // Line i's bytes in the log's encoding, valid until the lines change; false (and no
    // bytes) for a line that the encoding cannot hold, which only at() gives.
    bool bytesAt(qsizetype i, const char **bytes, qsizetype *length) const;

    // Appends a line. Text that the log's encoding holds is kept as its bytes; any other
    // (which no log file can give) is kept as it is.
    void append(const QString &line);
    void append(const QStringList &lines);
    void append(const LogLines &lines);
    void clear();

    QStringList toStringList() const;

    friend bool operator==(const LogLines &a, const LogLines &b) {
        return a.m_bytes == b.m_bytes && a.m_ends == b.m_ends && a.m_wide == b.m_wide;
    }

private:
    QByteArray m_bytes;                // the lines' bytes, without line ends
    QList<qint64> m_ends;              // line i is m_bytes[ends[i - 1], ends[i])
    QHash<qsizetype, QString> m_wide;  // lines that the encoding cannot hold (no bytes)
};
