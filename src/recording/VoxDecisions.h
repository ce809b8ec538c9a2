// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decisions of the voice-operated gate and of the burst detector, apart from the window
// that shows them and the timers that run them, so that live recording and the offline gate
// decide alike. L is the level value (0..100), T the trigger; both comparisons are strict.
// Pure functions.
#include <QString>

// What the gate does with an arriving buffer.
enum class GateStep {
    Write,    // L > T during a recording: this buffer and the following ones are written
    Standby,  // L < T during a recording: this buffer is left out
    Keep,     // L equals T, or no recording is open: the writer keeps its state
};
GateStep GateStepFor(int level, int trigger, bool recording);

// What a tick of the detector's first timer (DetectSignal) does. `armed`: a recording runs
// and playback is not paused.
enum class DetectStep {
    None,
    ArmStart,  // enable the burst-start timer
    ArmEnd,    // enable the burst-end timer
};
DetectStep DetectStepFor(int level, int trigger, bool armed);

// Whether a tick of the burst-start timer begins a burst (and hands over to the end timer).
bool BurstStartDue(int level, int trigger, bool recording, bool logging);

// Whether a tick of the burst-end timer ends the burst. `burstFinishText`: the recorded-time
// text the gate took at the last quiet buffer; a burst ends only once some sound was written
// before it ("0:00.000" compares as nothing written; the texts are compared as texts).
bool BurstEndDue(int level, int trigger, const QString &burstFinishText, bool recording, bool logging);
