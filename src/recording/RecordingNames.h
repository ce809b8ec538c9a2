// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of dated recordings: "ddmmmyyyy-" + "hhmmss" + ".wav", with the log beside it under
// the same base name and ".log". Pure functions, no widgets.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

// The date part, "05Mar2004-": two-digit day, the locale's short month name, four-digit year
// and a hyphen. Characters that would change what the name means as a path (".", "/", "\",
// ":") are left out of the month name: a dot would be taken for the start of an extension
// when the log's extension is put on the base name.
QString DatedNameDatePart(const QDate &date, const QLocale &locale = QLocale());
// The time part, "153012": 24-hour hours, minutes and seconds.
QString DatedNameTimePart(const QTime &time);

// A base name that no earlier recording uses: `base` itself when neither base + ".wav" nor
// base + ".log" exists, else base + "-2", base + "-3", ... Dated names have one-second
// resolution, so two recordings started within the same second would otherwise share a name
// and the second would replace the first. `exists` answers for a path (relative paths are
// relative to the current directory).
QString FreeRecordingBase(const QString &base, const std::function<bool(const QString &path)> &exists);
QString FreeRecordingBase(const QString &base);  // checks the file system
