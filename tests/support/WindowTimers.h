// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the main window's timers on the fake clock, so that hours of the window's life pass in
// moments: each step moves the clock and then fires, once, every running timer whose interval
// has passed since it last fired (or since the step at which it was first seen running). A
// timer of the desktop's shortest interval fires at every step, as it would several times
// within each real second. Ticks go through the window's own binding (and so through the
// standard error box). The clock labels and `filehour` go first, as the timers that read them
// would see them refreshed within the step. Header-only.
#include "app/Unit1.h"
#include "support/FormFixture.h"

#include <QMetaObject>
#include <QTimer>
#include <vector>

class WindowTimers {
public:
    WindowTimers(TForm1 &w, FakeClock &clock) : m_clock(clock) {
        for (QTimer *t : {w.Timer4, w.Timer2, w.SampleTimer, w.Timer1, w.PosTimer, w.DetectSignal, w.StartTime1,
                          w.EndTime1, w.ProgramStartTimer, w.ProgramEndTimer, w.OnHour, w.OnHour2, w.Timer, w.SeekTimer,
                          w.Timer5})  // Timer5 also runs the prefix list size checks
            m_timers.push_back({t, 0, false});
        mark();
    }

    static void fire(QTimer *t) { QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection); }

    // Moves the clock by ms, then fires the timers that are due.
    void step(qint64 ms) {
        m_clock.advanceMs(ms);
        fireDue();
    }
    // Fires every timer that was running before this round and whose interval has passed
    // since it last fired; a timer started between two rounds counts from the earlier one,
    // a timer started by a tick of this round from this round.
    void fireDue() {
        const qint64 now = m_clock.current.toMSecsSinceEpoch();
        std::vector<QTimer *> due;
        for (Entry &e : m_timers) {
            if (!e.timer->isActive()) {
                e.seen = false;
                continue;
            }
            if (!e.seen) {
                e.seen = true;
                e.last = m_previous;
            }
            if (now - e.last >= e.timer->interval()) {
                e.last = now;
                due.push_back(e.timer);
            }
        }
        m_previous = now;
        for (QTimer *t : due)
            if (t->isActive())  // an earlier tick of this round may have stopped it
                fire(t);
    }
    // Steps of stepMs until ms have passed.
    void run(qint64 ms, qint64 stepMs = 250) {
        for (qint64 done = 0; done < ms; done += stepMs)
            step(stepMs);
    }

private:
    // Timers running now count from now.
    void mark() {
        m_previous = m_clock.current.toMSecsSinceEpoch();
        for (Entry &e : m_timers) {
            e.seen = e.timer->isActive();
            e.last = m_previous;
        }
    }

    struct Entry {
        QTimer *timer;
        qint64 last;  // clock time of the last tick, ms since the epoch
        bool seen;    // running at the previous step
    };
    FakeClock &m_clock;
    std::vector<Entry> m_timers;
    qint64 m_previous = 0;  // clock time of the previous round, ms since the epoch
};
