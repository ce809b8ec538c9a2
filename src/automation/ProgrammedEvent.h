// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the programmed event starts and finishes. The date pickers restrict the event: it
// starts at the first check on or after its start date and time, and finishes at the first
// check on or after its finish date and time, so a check that misses the exact second (a busy
// window) starts or ends the event a moment late instead of a day late. Everything is to the
// second: the milliseconds of the pickers and of the clock play no part. Pure functions.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

struct EventSchedule {
    QDateTime start;   // local time, whole seconds
    QDateTime finish;  // local time, whole seconds

    // The four pickers' values, each time cut to its whole second.
    static EventSchedule fromPickers(const QDate &startDate, const QTime &startTime, const QDate &finishDate,
                                     const QTime &finishTime);
};

// Whether Record may arm an event with this schedule at `now`.
enum class ArmingVerdict {
    Accepted,
    FinishNotAfterStart,  // the event would finish at or before its start
    FinishPassed,         // its finish is not later than the current second
};
ArmingVerdict CheckArming(const EventSchedule &schedule, const QDateTime &now);

// The message that tells the user why an event was not armed; empty for Accepted.
QString ArmingRefusalText(ArmingVerdict verdict);

// The start check, run about once a second while the event is armed: true from the start
// second on.
bool StartDue(const EventSchedule &schedule, const QDateTime &now);
// The finish check, run about once a second while the event records: true from the finish
// second on.
bool FinishDue(const EventSchedule &schedule, const QDateTime &now);
