// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The burst detector and the recorded-time timer on a clock of milliseconds that the caller
// moves on itself: the sound's own clock of sentrel-vox, which runs as fast as the sound is
// read or as it is captured. The timers behave as the window's do, so that both write the
// same rows: a timer started at a millisecond ticks at that millisecond plus every whole
// interval while it runs, and one stopped and started again within one millisecond keeps its
// rhythm. No widgets.
#include "recording/BurstDetector.h"

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <limits>

class SteppedDetector {
public:
    struct Timer {
        qint64 interval = 16;
        bool active = false;
        qint64 last = 0;        // ms of its start or its last tick
        qint64 stoppedAt = -1;  // ms at which it was last stopped

        void start(qint64 now) {
            if (active)
                return;
            active = true;
            if (stoppedAt != now)
                last = now;
        }
        void stop(qint64 now) {
            if (!active)
                return;
            active = false;
            stoppedAt = now;
        }
        qint64 due() const { return active ? last + interval : std::numeric_limits<qint64>::max(); }
    };

    // The detector's timers run on `now`, which the owner moves on; `posTick` is the
    // recorded-time timer's tick.
    SteppedDetector(BurstDetector &detector, const qint64 &now, std::function<void()> posTick)
        : m_detector(detector), m_now(now), m_posTick(std::move(posTick)) {
        const auto wire = [this](Timer &t) {
            return BurstDetector::Timer{[this, &t] { t.start(m_now); }, [this, &t] { t.stop(m_now); }};
        };
        m_detector.DetectSignal = wire(detectSignal);
        m_detector.StartTime1 = wire(startTime1);
        m_detector.EndTime1 = wire(endTime1);
        pos.interval = 100;
    }
    SteppedDetector(const SteppedDetector &) = delete;
    SteppedDetector &operator=(const SteppedDetector &) = delete;

    // A new recording: every timer stopped, at the given intervals; then, as at Record, the
    // detector's first timer and the recorded-time timer run from millisecond 0.
    void reset(qint64 detectorIntervalMs) {
        pos = Timer{100};
        detectSignal = startTime1 = endTime1 = Timer{detectorIntervalMs};
    }
    void startRecording() {
        detectSignal.start(0);
        pos.start(0);
    }

    // The next millisecond at which a timer ticks.
    qint64 nextDue() const {
        return std::min({pos.due(), detectSignal.due(), startTime1.due(), endTime1.due()});
    }

    // Ticks, in the window's order, each timer due at `now`. Which are due is decided before
    // the round: one stopped by an earlier tick of the round does not tick.
    void tickDue() {
        const bool posDue = pos.due() <= m_now;
        const bool detect = detectSignal.due() <= m_now;
        const bool start = startTime1.due() <= m_now;
        const bool end = endTime1.due() <= m_now;
        if (posDue) {
            pos.last = m_now;
            m_posTick();
        }
        if (detect && detectSignal.active) {
            detectSignal.last = m_now;
            m_detector.detectSignalTick();
        }
        if (start && startTime1.active) {
            startTime1.last = m_now;
            m_detector.startTime1Tick();
        }
        if (end && endTime1.active) {
            endTime1.last = m_now;
            m_detector.endTime1Tick();
        }
    }

    Timer pos, detectSignal, startTime1, endTime1;

private:
    BurstDetector &m_detector;
    const qint64 &m_now;
    std::function<void()> m_posTick;
};
