// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/ProgrammedEvent.h"

namespace {

// Drops the milliseconds, so 10:00:00.900 compares as 10:00:00.
QTime wholeSecond(const QTime &t) { return QTime(t.hour(), t.minute(), t.second()); }

// The result is in local time, like the schedule's own times, whatever time spec t carries.
QDateTime wholeSecond(const QDateTime &t) { return QDateTime(t.date(), wholeSecond(t.time())); }

}  // namespace

EventSchedule EventSchedule::fromPickers(const QDate &startDate, const QTime &startTime, const QDate &finishDate,
                                         const QTime &finishTime) {
    return {QDateTime(startDate, wholeSecond(startTime)), QDateTime(finishDate, wholeSecond(finishTime))};
}

ArmingVerdict CheckArming(const EventSchedule &schedule, const QDateTime &now) {
    // Tested first, so a reversed or zero-length event gets this verdict even if its finish has
    // also passed.
    if (schedule.finish <= schedule.start)
        return ArmingVerdict::FinishNotAfterStart;
    // A start already past is accepted. A finish at 10:00:00 is refused at 10:00:00.400, since
    // FinishDue would already hold.
    if (schedule.finish <= wholeSecond(now))
        return ArmingVerdict::FinishPassed;
    return ArmingVerdict::Accepted;
}

QString ArmingRefusalText(ArmingVerdict verdict) {
    switch (verdict) {
    case ArmingVerdict::Accepted:
        break;
    case ArmingVerdict::FinishNotAfterStart:
        return QStringLiteral("The programmed event has not been set: its finish must come after its start. "
                              "Check the finish date and time.");
    case ArmingVerdict::FinishPassed:
        return QStringLiteral("The programmed event has not been set: its finish date and time have already "
                              "passed.");
    }
    // Reached for Accepted: an empty text means there is no refusal.
    return {};
}

// Not an equality test, so a late tick still sees the start; it stays true afterwards, even past
// the finish.
bool StartDue(const EventSchedule &schedule, const QDateTime &now) { return wholeSecond(now) >= schedule.start; }

bool FinishDue(const EventSchedule &schedule, const QDateTime &now) { return wholeSecond(now) >= schedule.finish; }
