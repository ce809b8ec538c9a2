// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of dated recordings: "ddmmmyyyy-" + "hhmmss" + ".wav" (15Dec2026-203012.wav), or in
// ISO order "yyyy-mm-dd_" + "hhmmss" (2026-12-15_203012.wav), in local time or in UTC (then
// with a "Z" after the time: 2026-12-15_203012Z.wav); the log beside it under the same base
// name and ".log". Pure functions, no widgets: the window and a recorder without one name
// their files alike.
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <functional>

// The date part, "05Mar2004-": two-digit day, the locale's short month name, four-digit year
// and a hyphen. Characters that would change what the name means as a path (".", "/", "\",
// ":") are left out of the month name: a dot would be taken for the start of an extension
// when the log's extension is put on the base name.
QString DatedNameDatePart(const QDate &date, const QLocale &locale = QLocale());
// The time part, "153012": 24-hour hours, minutes and seconds.
QString DatedNameTimePart(const QTime &time);

// How recordings are named: the stored "File Names" ("Dated" or "ISO") and "File Times"
// ("Local" or "UTC"); any other text reads as the default.
struct RecordingNameOptions {
    bool iso = false;  // "2026-12-15_203012" rather than "15Dec2026-203012"
    bool utc = false;  // the date and time in UTC, the time followed by "Z"

    static RecordingNameOptions fromTexts(const QString &fileNames, const QString &fileTimes);
};
inline const QString kDatedFileNames = QStringLiteral("Dated");
inline const QString kIsoFileNames = QStringLiteral("ISO");
inline const QString kLocalFileTimes = QStringLiteral("Local");
inline const QString kUtcFileTimes = QStringLiteral("UTC");

// `now` in the time that names (and the log's rows) are given in: UTC or local.
QDateTime RecordingNameTime(const QDateTime &now, const RecordingNameOptions &options);
// The date part of a name for a date in the name's time: "15Dec2026-" or "2026-12-15_".
QString RecordingNameDatePart(const QDate &date, const RecordingNameOptions &options,
                              const QLocale &locale = QLocale());
// The time part: "203012", or "203012Z" in UTC.
QString RecordingNameTimePart(const QTime &time, const RecordingNameOptions &options);
// Both parts of the name of a recording begun at `now` (local time, UTC or an offset: converted first).
QString RecordingBaseName(const QDateTime &now, const RecordingNameOptions &options,
                          const QLocale &locale = QLocale());

// Whether a file name (without folder) is one that the program gives a recording, its log
// or its label file, in either naming, either time and with or without a "-n" suffix:
// "15Dec2026-203012.wav", "2026-12-15_203012Z-2.log", "2026-12-15_203012.labels.txt". The
// dated form's month is one of `locale`'s or English's short month names. Returns the base
// name (without extension), or an empty text when the name is not one of ours.
QString RecordingBaseOf(const QString &fileName, const QLocale &locale = QLocale());

// RecordingBaseOf with its patterns built once, for looking at many names.
class RecordingNamePattern {
public:
    explicit RecordingNamePattern(const QLocale &locale = QLocale());
    QString baseOf(const QString &fileName) const;

private:
    QRegularExpression m_iso, m_dated;
};

// A base name that no earlier recording uses: `base` itself when neither base + ".wav" nor
// base + ".log" exists, else base + "-2", base + "-3", ... Dated names have one-second
// resolution, so two recordings started within the same second would otherwise share a name
// and the second would replace the first. `exists` answers for a path (relative paths are
// relative to the current directory).
QString FreeRecordingBase(const QString &base, const std::function<bool(const QString &path)> &exists);
QString FreeRecordingBase(const QString &base);  // checks the file system
