// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Texts.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace {
// Builds display texts for time spans, sizes and times of day, and reads file dates. The functions
// share no state; FormatMilliseconds uses pad to fill every field after the first with zeros.
QString pad(qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); }
}  // namespace

QString FormatMilliseconds(qint64 t) {
    const qint64 ms = t % 1000;
    // For t = 3723004: ms is 4, sec 3, min 2 and the hour 1, giving "1:02:03.004".
    const qint64 sec = (t % 60000) / 1000;
    if (t < 3600000)
        return QString::number(t / 60000) + u':' + pad(sec, 2) + u'.' + pad(ms, 3);
    const qint64 min = (t % 3600000) / 60000;
    if (t < 86400000)
        return QString::number(t / 3600000) + u':' + pad(min, 2) + u':' + pad(sec, 2) + u'.' +
               pad(ms, 3);
    const qint64 hours = (t % 86400000) / 3600000;
    return QString::number(t / 86400000) + u':' + pad(hours, 2) + u':' + pad(min, 2) + u':' +
           pad(sec, 2) + u'.' + pad(ms, 3);
}

QString FormatFileSize(qint32 size, const QLocale &locale) {
    static const char *const units[] = {" Bytes", " KB", "MB", " GB"};
    double v = size;
    int i = -1;
    do {
        v /= 1024.0;
        ++i;
        // A quotient below 1 means the previous unit was right, so the division is undone: 2048
        // becomes 2, then 0.00195, and ends as "2.00 KB".
        if (std::trunc(v) == 0.0) {
            v *= 1024.0;
            break;
        }
    } while (i <= 3);
    // A 32-bit size never gets past gigabytes; the guard keeps the index in the table.
    if (i > 3)
        i = 3;
    QLocale l = locale;
    // Grouping is switched on in the copy even when the caller's locale omits it.
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    return l.toString(v, 'f', 2) + QLatin1String(units[i]);
}

QDateTime FileModifiedDate(const QString &path) {
    // Looked up without opening the file: a FIFO in a recording's place must not block.
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    QDateTime when = info.lastModified().toLocalTime();
    const QTime t = when.time();
    // Clearing the lowest bit turns 37 seconds into 36; milliseconds are dropped too.
    when.setTime(QTime(t.hour(), t.minute(), t.second() & ~1));
    return when;
}

QString LongTimeText(const QTime &time, const QLocale &locale) {
    QStringList parts = locale.timeFormat(QLocale::LongFormat).split(u' ', Qt::SkipEmptyParts);
    // Drops format parts made only of the letter t, the zone.
    parts.removeIf([](const QString &p) { return p.startsWith(u't') && p.count(u't') == p.size(); });
    return locale.toString(time, parts.join(u' '));
}
