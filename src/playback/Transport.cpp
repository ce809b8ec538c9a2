// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Transport.h"

// Computes winding targets and the digits to redraw. Both winding directions start from the
// position cut to whole seconds, while the digits are compared with the caller's record of what is
// shown.
qint64 WholeSecondsMs(qint64 positionMs) {
    return positionMs < 0 ? 0 : positionMs / 1000 * 1000;
}

qint64 SeekStep(qint64 positionMs, qint64 lengthMs, SeekDirection direction) {
    const qint64 p = WholeSecondsMs(positionMs);
    qint64 n = 0;
    if (direction == SeekDirection::Forward) {
        n = p + kSeekStepMs;
        // With a length of 10000, position 9400 gives 9000 + 2500 = 11500, so the result is 7500.
        if (n >= lengthMs)
            n = lengthMs - kSeekStepMs;
    } else {
        n = p - kSeekStepMs;
    }
    return n < 0 ? 0 : n;
}

LedUpdates DrawTimeUpdates(qint64 positionMs, PlayShownTime &shown) {
    const LedTime t = SplitLedTime(positionMs);
    LedUpdates u;
    if (t.hours != shown.PlayShownHours) {
        u.hh = t.hours;
        shown.PlayShownHours = t.hours;
    }
    if (t.minutes != shown.PlayShownMinutes) {
        u.mm = t.minutes;
        shown.PlayShownMinutes = t.minutes;
    }
    if (t.seconds != shown.PlayShownSeconds) {
        u.ss = t.seconds;
        shown.PlayShownSeconds = t.seconds;
    }
    return u;
}
