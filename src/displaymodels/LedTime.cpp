// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaymodels/LedTime.h"

// Splits milliseconds by integer division, dropping fractions: 3725999 gives 1 h, 2 min, 5 s.
LedTime SplitLedTime(qint64 ms) {
    LedTime t;
    if (ms < 1)
        return t;
    t.hours = static_cast<quint16>(ms / 3600000);
    t.minutes = static_cast<quint16>((ms / 60000) % 60);
    t.seconds = static_cast<quint16>((ms % 60000) / 1000);
    return t;
}
