// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Arithmetic of the playback transport: winding steps, the position digits and the position
// slider. Pure functions; positions and lengths in milliseconds.
#include "platform/TimerGranularity.h"
#include "displaymodels/LedTime.h"

#include <QtGlobal>
#include <optional>

// The winding timer's tag: 0 winds forward, 1 winds back.
enum class SeekDirection { Forward = 0, Back = 1 };

// One winding step is 2.5 seconds from the last whole second of the position.
inline constexpr qint64 kSeekStepMs = 2500;
// The winding timer ticks at the fast-timer rate (a described 1 ms interval).
inline constexpr int kSeekTimerIntervalMs = timerIntervalMs(1);

// The position rounded down to whole seconds (a multiple of 1000 ms); 0 below 0.
qint64 WholeSecondsMs(qint64 positionMs);

// Where one tick of the winding timer moves the player, given its position and the file's
// audio length: forward to the whole second plus 2.5 s, but to 2.5 s before the end when
// that is not below the length, and never below 0; back to the whole second minus 2.5 s,
// never below 0.
qint64 SeekStep(qint64 positionMs, qint64 lengthMs, SeekDirection direction);

// The playback slider's position for a player position: whole seconds.
inline qint64 PlaySliderPosition(qint64 positionMs) { return WholeSecondsMs(positionMs); }

// The values the playback digits show now (PlayShownHours, PlayShownMinutes,
// PlayShownSeconds of the window).
struct PlayShownTime {
    quint16 PlayShownHours = 0;
    quint16 PlayShownMinutes = 0;
    quint16 PlayShownSeconds = 0;
};

// What DrawTime writes: a value for each field that changed, nothing for the others.
struct LedUpdates {
    std::optional<quint16> hh;
    std::optional<quint16> mm;
    std::optional<quint16> ss;
};

// DrawTime's arithmetic: splits the position and returns the fields to redraw; `shown` is
// updated to the new values.
LedUpdates DrawTimeUpdates(qint64 positionMs, PlayShownTime &shown);
