// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The burst detector: three timers that take turns watching the input level and write the
// log's rows. DetectSignal, running from start-up, arms the start timer (StartTime1) when the
// level is above the trigger and the end timer (EndTime1) when it is below. A tick of the
// start timer with the level above the trigger during a logged recording begins a burst and
// hands over to the end timer; a tick of the end timer with the level below the trigger, once
// the gate has written some sound, ends the burst and hands back to the start timer.
//
// The detector holds the transitions only. Its timers, the level and the log belong to whoever
// drives it: the window's QTimers and widgets, or timers on the sound's own clock in
// sentrel-vox. Each tick reads the level once. No widgets; UI thread only.
#include <QString>
#include <functional>

class BurstDetector {
public:
    // One of the detector's timers. start() does nothing to a running timer (it keeps its
    // rhythm); stop() nothing to a stopped one.
    struct Timer {
        std::function<void()> start;
        std::function<void()> stop;
    };
    Timer DetectSignal, StartTime1, EndTime1;

    // What the ticks read.
    std::function<int()> level;           // the input level value, 0..100, measured now
    std::function<int()> trigger;         // 0..100
    std::function<bool()> armed;          // DetectSignal acts: a recording runs, playback is not paused
    std::function<bool()> recording;      // a recording is open (the window's Close is available)
    std::function<bool()> logging;        // the log is written
    std::function<QString()> finishText;  // the recorded-time text the gate took at the last quiet buffer

    // The log's row begins or ends. A failure is the caller's to report (it may throw: the
    // timers have then been handed over already, so the next tick does not fail on the same
    // row again).
    std::function<void()> burstStart;
    std::function<void()> burstEnd;

    // The three timers' ticks.
    void detectSignalTick();
    void startTime1Tick();
    void endTime1Tick();
};
