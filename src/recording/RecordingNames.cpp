// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/RecordingNames.h"

#include <QFileInfo>
#include <QRegularExpression>

QString DatedNameDatePart(const QDate &date, const QLocale &locale) {
    QString month = locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
    month.remove(QRegularExpression(QStringLiteral("[./\\\\:]")));
    return QStringLiteral("%1%2%3-")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(month)
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString DatedNameTimePart(const QTime &time) { return time.toString(QStringLiteral("HHmmss")); }

QString FreeRecordingBase(const QString &base, const std::function<bool(const QString &path)> &exists) {
    auto taken = [&](const QString &b) {
        return exists(b + QStringLiteral(".wav")) || exists(b + QStringLiteral(".log"));
    };
    if (!taken(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + u'-' + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

QString FreeRecordingBase(const QString &base) {
    return FreeRecordingBase(base, [](const QString &path) { return QFileInfo::exists(path); });
}
