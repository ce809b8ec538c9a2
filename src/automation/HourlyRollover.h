// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the hourly file change falls due. With the hourly switch on, the recording changes to
// a new file at the start of every hour: the input keeps running, and each captured buffer
// goes either into the file that ends at the hour or into the one that begins there, named
// for the hour's first second (`...-hh0001.wav`). Pure.
#include <QDateTime>
#include <QTime>

// True when an hour has begun since the file that is being recorded was opened at `opened`
// (both in the time the files are named in, local or UTC): the file is changed once per hour, a tick that
// comes late changes it late rather than an hour late, and a file opened within an hour's first second is not
// changed until the next hour.
inline bool HourlyChangeDue(const QDateTime &opened, const QDateTime &now) {
    if (!opened.isValid() || !now.isValid())
        return false;
    const QDateTime hourStart(now.date(), QTime(now.time().hour(), 0), now.timeSpec());
    return opened < hourStart && hourStart <= now;
}

// The time part of the name of the file that begins at the hour of `now`: its first second.
inline QTime HourlyFileTime(const QDateTime &now) {
    return QTime(now.time().hour(), 0, 1);
}
