// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A timer described with an interval of 1 ms means "as often as the desktop's timer
// messages come", which on the desktop this program was first made for was every 15.6 ms.
// Running such timers at 1 ms would cost a thousand wake-ups a second for no visible gain,
// and the winding steps are sized for this rate.
constexpr int kFastTimerIntervalMs = 16;

// Interval to give a QTimer for a described interval in milliseconds.
constexpr int timerIntervalMs(int describedMs) {
    return describedMs < kFastTimerIntervalMs ? kFastTimerIntervalMs : describedMs;
}
