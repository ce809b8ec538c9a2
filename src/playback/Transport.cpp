#include "playback/Transport.h"

qint64 WholeSecondsMs(qint64 positionMs) {
    return positionMs < 0 ? 0 : positionMs / 1000 * 1000;
}

qint64 SeekStep(qint64 positionMs, qint64 lengthMs, SeekDirection direction) {
    const qint64 p = WholeSecondsMs(positionMs);
    qint64 n = 0;
    if (direction == SeekDirection::Forward) {
        n = p + kSeekStepMs;
        if (n >= lengthMs)
            n = lengthMs - kSeekStepMs;
    } else {
        n = p - kSeekStepMs;
    }
    return n < 0 ? 0 : n;
}

LedTime SplitPlayPosition(qint64 positionMs) {
    const qint64 p = WholeSecondsMs(positionMs);
    LedTime t;
    if (p < 1)
        return t;
    t.hours = static_cast<quint16>(p / 3600000);
    t.minutes = static_cast<quint16>((p / 60000) % 60);
    t.seconds = static_cast<quint16>((p % 60000) / 1000);
    return t;
}

LedUpdates DrawTimeUpdates(qint64 positionMs, PlayShownTime &shown) {
    const LedTime t = SplitPlayPosition(positionMs);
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
