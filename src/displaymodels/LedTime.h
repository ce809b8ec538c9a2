// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hours, minutes and seconds that a row of LED digits shows for a time in milliseconds
// (the recorded time, the playback position). Pure; Qt Core only.
#include <QtGlobal>

struct LedTime {
    quint16 hours = 0;
    quint16 minutes = 0;
    quint16 seconds = 0;
    friend bool operator==(const LedTime &, const LedTime &) = default;
};

// Whole hours, the minutes and the seconds within them; all 0 below 1 ms (a time not yet
// known is negative). Hours go past 24 and do not wrap.
LedTime SplitLedTime(qint64 ms);
