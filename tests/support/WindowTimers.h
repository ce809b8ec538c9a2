// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the main window's timers on the fake clock, so that hours of the window's life pass in
// moments: each step moves the clock and then fires, once, every running timer whose interval
// has passed since it last fired (or since the step at which it was first seen running). A
// timer of the desktop's shortest interval fires at every step, as it would several times
// within each real second. Ticks go through the window's heartbeat and its own binding (and
// so through the standard error box), in the order of the window's timer table
// (app/WindowTimerTable.h): the clock labels and `filehour` first, as the timers that read
// them would see them refreshed within the step.
//
// Every tick audits the timer's rule: when the heartbeat says the timer sleeps (its tick
// could change nothing), the tick is given anyway and what the window shows and keeps
// (support/WindowState.h) must read the same after it as before; otherwise the rule is wrong
// and the test fails, naming the timer and what changed. Header-only.
#include "app/Unit1.h"
#include "support/FormFixture.h"
#include "support/WindowState.h"

#include <QMetaObject>
#include <functional>
#include <optional>
#include <vector>

// A timer of the window's table: its name and member.
struct WindowTimerEntry {
    const char *name;
    BeatTimer *TForm1::*member;
    int describedMs;
    bool startsRunning;
};

inline const std::vector<WindowTimerEntry> &WindowTimerList() {
#define SENTREL_LIST_TIMER(member, describedMs, startsRunning, ...) \
    {#member, &TForm1::member, describedMs, startsRunning},
    static const std::vector<WindowTimerEntry> list{SENTREL_WINDOW_TIMERS(SENTREL_LIST_TIMER)};
#undef SENTREL_LIST_TIMER
    return list;
}

class WindowTimers {
public:
    WindowTimers(TForm1 &w, FakeClock &clock) : m_clock(clock) {
        for (const WindowTimerEntry &t : WindowTimerList())
            m_timers.push_back({w.*t.member, 0, false});
        mark();
    }

    // What the audit does with a rule found wrong: by default the test fails. `changes` lists
    // what the sleeping timer's tick changed.
    using RuleBroken = std::function<void(const QString &timer, const QStringList &changes)>;
    static RuleBroken &onRuleBroken() {
        static RuleBroken report = reportFailure;
        return report;
    }
    static void reportFailure(const QString &timer, const QStringList &changes) {
        ADD_FAILURE() << timer.toStdString() << " was asleep by its rule, but its tick changed:\n  "
                      << changes.join(QStringLiteral("\n  ")).toStdString();
    }

    // Ticks `t` now through the window's heartbeat, auditing its rule (see above). A timer
    // that no heartbeat serves just fires.
    static void fire(BeatTimer *t) { fire(t, nullptr); }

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
        std::vector<BeatTimer *> due;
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
        // What the window read after the last audited tick, while nothing else ran since.
        std::optional<QStringList> known;
        for (BeatTimer *t : due)
            if (t->isActive())  // an earlier tick of this round may have stopped it
                fire(t, &known);
    }
    // Steps of stepMs until ms have passed.
    void run(qint64 ms, qint64 stepMs = 250) {
        for (qint64 done = 0; done < ms; done += stepMs)
            step(stepMs);
    }

private:
    // `known`: the window's state as last read, if nothing changed it since; kept up to date.
    static void fire(BeatTimer *t, std::optional<QStringList> *known) {
        Heartbeat *heart = t->heartbeat();
        auto *w = heart ? qobject_cast<TForm1 *>(heart->parent()) : nullptr;
        if (!w || !heart->isAsleep(t)) {
            if (heart)
                heart->tick(t);
            else
                QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
            if (known)
                known->reset();
            return;
        }
        const QStringList before = known && *known ? **known : WindowState(*w);
        heart->tick(t);
        QStringList after = WindowState(*w);
        if (after != before) {
            QStringList names;
            WindowState(*w, &names);
            onRuleBroken()(t->objectName(), WindowStateChanges(before, after, names));
        }
        if (known)
            *known = std::move(after);
    }

    // Timers running now count from now.
    void mark() {
        m_previous = m_clock.current.toMSecsSinceEpoch();
        for (Entry &e : m_timers) {
            e.seen = e.timer->isActive();
            e.last = m_previous;
        }
    }

    struct Entry {
        BeatTimer *timer;
        qint64 last;  // clock time of the last tick, ms since the epoch
        bool seen;    // running at the previous step
    };
    FakeClock &m_clock;
    std::vector<Entry> m_timers;
    qint64 m_previous = 0;  // clock time of the previous round, ms since the epoch
};
