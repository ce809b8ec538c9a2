// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a recording's log back in a test: the times of its rows in milliseconds, one row's
// fields, and the burst rows of a whole log file. Header-only, Qt Core only.
#include "log/ActivityLog.h"  // kLogHeader

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

// "m:ss.mmm", "h:mm:ss.mmm" or "d:hh:mm:ss.mmm" back to milliseconds; -1 when malformed.
inline qint64 parseMs(const QString &text) {
    const QStringList secParts = text.trimmed().split(u'.');
    if (secParts.size() != 2)
        return -1;
    qint64 s = 0;
    for (const QString &p : secParts[0].split(u':'))
        s = s * 60 + p.toLongLong();
    return s * 1000 + secParts[1].toLongLong();
}

// The fields of a burst row, as written (times still text; see parseMs).
struct LogRow {
    QString date, time, start, finish, duration;
};

// A complete row: date, " time", "  start", "  finish", "   duration".
inline bool parseRow(const QString &line, LogRow *row) {
    static const QRegularExpression re(
        QStringLiteral(R"(^([^,]*), ([^,]*),  ([^,]*),  ([^,]*),   ([^,]*)$)"));
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return false;
    *row = {m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)};
    return true;
}

// The burst rows of a log file: the header and a blank line first, every line ended by
// CR LF, every row complete. Nothing, with `problem` saying why, when the file is missing or
// laid out otherwise.
inline std::vector<LogRow> readLogRows(const QString &path, QString *problem) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("no log ") + path;
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith(QByteArray(kLogHeader) + "\r\n\r\n") || !bytes.endsWith("\r\n")) {
        *problem = QStringLiteral("log layout: ") + QString::fromLatin1(bytes.left(200));
        return {};
    }
    std::vector<LogRow> rows;
    const QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    for (const QString &line : lines.mid(2, lines.size() - 3)) {
        LogRow row;
        if (!parseRow(line, &row)) {
            *problem = QStringLiteral("row: ") + line;
            return {};
        }
        rows.push_back(row);
    }
    return rows;
}
