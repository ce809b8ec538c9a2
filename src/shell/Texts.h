// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts of time spans, file sizes and file dates shown by the displays, the log and the
// playback panel. Pure functions.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QtGlobal>

// Milliseconds as m:ss.zzz, h:mm:ss.zzz or d:hh:mm:ss.zzz; separators are always ':' and '.'.
QString FormatMilliseconds(qint64 t);

// A byte count as "1,023.00 Bytes", "1.96 KB", "4.77MB", "1.00 GB" with the locale's
// separators.
QString FormatFileSize(qint32 size, const QLocale &locale = QLocale());

// The file's last-modification date and time in local time, in two-second resolution (an
// odd second reads as the even second before it). Invalid when the file cannot be opened.
QDateTime FileModifiedDate(const QString &path);

// A time of day in the locale's long time format (seconds included), without the time zone
// that Qt's long format adds: the clock text of the displays and of the programmed event.
QString LongTimeText(const QTime &time, const QLocale &locale = QLocale());
