// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/RecordingNames.h"

#include <QFileInfo>
#include <QRegularExpression>

// Builds a recording's base name from a clock value, and recognises such names again among other
// files. The time is converted before it is split, so that date and time parts belong to the same
// zone. The reader takes its month names from the writer below, but the digits, separators and
// suffixes are spelled out in its patterns, so a change to the name's form must be made in both.
QString DatedNameDatePart(const QDate &date, const QLocale &locale) {
    QString month = locale.standaloneMonthName(date.month(), QLocale::ShortFormat);
    month.remove(QRegularExpression(QStringLiteral("[./\\\\:]")));
    return QStringLiteral("%1%2%3-")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(month)
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString DatedNameTimePart(const QTime &time) { return time.toString(QStringLiteral("HHmmss")); }

// The comparison is exact, case included: "iso" reads as the dated form.
RecordingNameOptions RecordingNameOptions::fromTexts(const QString &fileNames, const QString &fileTimes) {
    return {fileNames == kIsoFileNames, fileTimes == kUtcFileTimes};
}

// A time with a fixed offset or a named zone is converted to local time too, not just UTC.
QDateTime RecordingNameTime(const QDateTime &now, const RecordingNameOptions &options) {
    if (options.utc)
        return now.toUTC();
    return now.timeSpec() == Qt::LocalTime ? now : now.toLocalTime();
}

QString RecordingNameDatePart(const QDate &date, const RecordingNameOptions &options, const QLocale &locale) {
    if (!options.iso)
        return DatedNameDatePart(date, locale);
    return QStringLiteral("%1-%2-%3_")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString RecordingNameTimePart(const QTime &time, const RecordingNameOptions &options) {
    return options.utc ? DatedNameTimePart(time) + u'Z' : DatedNameTimePart(time);
}

// Converting first can move the date: 23:30:00 on 15 December at five hours behind UTC becomes
// 2026-12-16_043000Z.
QString RecordingBaseName(const QDateTime &now, const RecordingNameOptions &options, const QLocale &locale) {
    const QDateTime t = RecordingNameTime(now, options);
    return RecordingNameDatePart(t.date(), options, locale) + RecordingNameTimePart(t.time(), options);
}

namespace {

// The month names that dated names may carry, as DatedNameDatePart writes them.
QString monthAlternatives(const QLocale &locale) {
    QStringList months;
    for (const QLocale &l : {locale, QLocale(QLocale::English, QLocale::UnitedStates)}) {
        for (int m = 1; m <= 12; ++m) {
            const QString part = DatedNameDatePart(QDate(2000, m, 1), l);
            // For "01Dec2000-", 10 characters long, this takes 3 from position 2: "Dec". Month
            // names of other lengths work alike.
            const QString month = part.mid(2, part.size() - 2 - 5);  // "01" + month + "2000-"
            const QString escaped = QRegularExpression::escape(month);
            // An empty alternative would let a name without a month match; the duplicate test
            // matters when `locale` is itself English.
            if (!month.isEmpty() && !months.contains(escaped))
                months.append(escaped);
        }
    }
    return months.join(u'|');
}

}  // namespace

RecordingNamePattern::RecordingNamePattern(const QLocale &locale)
    : m_iso(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}_\\d{6}Z?(?:-\\d+)?)\\.(?:wav|log|labels\\.txt)$")),
      m_dated(QStringLiteral("^(\\d{2}(?:%1)\\d{4}-\\d{6}Z?(?:-\\d+)?)\\.(?:wav|log|labels\\.txt)$")
                  .arg(monthAlternatives(locale))) {}

// The captured base keeps the "Z" and the number: "15Dec2026-203012-2.log" gives
// "15Dec2026-203012-2".
QString RecordingNamePattern::baseOf(const QString &fileName) const {
    QRegularExpressionMatch m = m_iso.match(fileName);
    if (!m.hasMatch())
        m = m_dated.match(fileName);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Compiles both patterns on every call.
QString RecordingBaseOf(const QString &fileName, const QLocale &locale) {
    return RecordingNamePattern(locale).baseOf(fileName);
}

// Either file alone makes a base taken, so a leftover log also moves the new recording to "-2".
// Nothing is reserved: the same base is returned until one of its files exists.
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
