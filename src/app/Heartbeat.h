// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One wake-up for all the window's timers. The window's timers are BeatTimers
// (app/BeatTimer.h): they are started and stopped by the handlers, report isActive() and
// interval(), and run their handlers through their timeout signal; this object is what
// ticks them, from one wake-up per beat.
//
//  - Beat: every due time is rounded up to the next beat (kFastTimerIntervalMs apart), so
//    the fast timers and any slower timers that fall due together share one wake-up. Each
//    timer still ticks at its own interval on average (its next due time advances by its
//    interval, not from the late tick), and timers due at the same beat tick in the order
//    they were added.
//    Timers of 50 ms and more keep to a grid of their interval (at most 100 ms), faster ones
//    to the beat, so that those falling due together share their beats whenever they were
//    started; a timer's first tick may come up to one grid step later than its interval.
//  - Sleep: a timer may have a rule saying when its tick cannot change anything. While the
//    rule's `idle` holds, the timer ticks only once after each nudge (something its handler
//    reads may have changed) and, if the rule has `nextChange`, once at or after that moment
//    of the clock (a clock text that changes each second, the rollover's second); between
//    those its ticks would find everything as the previous tick left it, so they are skipped.
//    A timer ticks at least once after every start.
//
// Times of day and the spacing of ticks both come from the window's clock seam (Clock::nowMs
// and Clock::steadyMs), so a test can drive the beat without real time. UI thread only.
#include "app/BeatTimer.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class Clock;

class Heartbeat final : public QObject {
public:
    struct Rule {
        // True while a tick cannot change anything unless nudged; empty: never idle, unless
        // nextChange is given (then always idle).
        std::function<bool()> idle;
        // The first moment after the tick at `lastTick` at which a tick could find the clock
        // changed in a way that matters; empty, or an invalid time: none. `lastTick` is given
        // in UTC (convert it where the local time of day matters); called at every beat, so
        // keep it cheap.
        std::function<QDateTime(const QDateTime &lastTick)> nextChange;
        // False: nudge() passes this timer by; only nudge(timer) wakes it. For a timer whose
        // handler reads nothing that commands and buffers change, but that has a signal of
        // its own for every change (a file watcher), so that it does not tick with every
        // buffer of a recording.
        bool wokenByEveryNudge = true;

        // The named rules.
        // Never sleeps: ticks at its interval.
        static Rule everyTick() { return {}; }
        // Its handler reads only what commands, buffers and the watched controls change, and
        // the clock's second: it ticks after each nudge and when the clock shows another second.
        static Rule everySecond();
        // As everySecond, but the second that matters is the one whose minutes and seconds
        // of the local time read `secondOfHour` (0 for "00:00").
        static Rule atSecondOfHour(int secondOfHour);
        // Its handler reads only what commands, buffers and the watched controls change: it
        // ticks once after each nudge.
        static Rule onNudge();
        // Ticks after each nudge and at the moment `nextChange` names (UTC; an invalid time:
        // none), such as the next moment a measured level can change.
        static Rule onNudgeAnd(std::function<QDateTime()> nextChange);
        // Sleeps while `idle` holds, ticking once after each nudge.
        static Rule whileIdle(std::function<bool()> idle);
        // Sleeps while `idle` holds, ticking once after each nudge(timer) only.
        static Rule whileIdleUntilOwnNudge(std::function<bool()> idle);
    };

    explicit Heartbeat(const Clock &clock, QObject *parent = nullptr);
    ~Heartbeat() override;

    // Serves `timer` from now on, in the order of adding; a timer served already keeps its
    // place and takes the new rule.
    void add(BeatTimer *timer, Rule rule = Rule::everyTick());
    // Something an idle rule reads may have changed: every sleeping timer ticks once more, at
    // its next beat.
    void nudge();
    // Something only `timer`'s rule reads may have changed: it ticks once more, at its next
    // beat, if it sleeps.
    void nudge(const BeatTimer *timer);
    // Nudges whenever `object` is enabled or disabled, shown, hidden, minimised or restored.
    void nudgeOnChangeOf(QObject *object);

    // Whether `timer` is running but would not be woken for now: its rule says that a tick
    // now would change nothing (for tests and benchmarks).
    bool isAsleep(const BeatTimer *timer) const;
    // Ticks `timer` now, out of its turn, as if its turn had come (for tests that step the
    // timers themselves): its handlers run and the tick counts as its last one.
    void tick(BeatTimer *timer);
    // Wake-ups served so far.
    qint64 wakeups() const { return m_wakeups; }
    // The steady time (Clock::steadyMs) of the next wake-up; -1 while none is set.
    qint64 nextWakeMs() const { return m_wake.isActive() ? m_wakeAt : -1; }

    // Fires what is due now; the program's own wake-up calls it, tests may too.
    void serve();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class BeatTimer;
    struct Entry {
        BeatTimer *timer = nullptr;  // null once the timer went
        Rule rule;
        bool fresh = true;         // started and not ticked since
        qint64 nextDue = 0;        // steady ms
        QDateTime lastTick;        // clock time of the last tick
        quint64 nudgeSeen = 0;     // m_nudges at the last tick
        quint64 ownNudges = 0;     // nudge(timer) calls for this timer
        quint64 ownNudgeSeen = 0;  // ownNudges at the last tick
    };

    // From the timers: started (again), stopped, given a new interval, destroyed.
    void restarted(BeatTimer *timer);
    void stopped(BeatTimer *timer);
    void forget(BeatTimer *timer);
    Entry *find(const BeatTimer *timer) const;
    bool running(const Entry &e) const { return e.timer && e.timer->isActive(); }

    void record(Entry &e, const QDateTime &wall);
    bool wantsTick(const Entry &e, const QDateTime &now) const;
    bool isIdle(const Entry &e) const;
    // Whether `e` must tick at its next due time whatever its clock rule says.
    bool isWoken(const Entry &e) const;
    void arm();
    qint64 steadyNow() const;
    QDateTime wallNow() const;
    qint64 firstDue(int interval) const;

    const Clock &m_clock;
    std::vector<std::unique_ptr<Entry>> m_entries;
    QTimer m_wake;
    qint64 m_wakeAt = 0;  // steady ms at which m_wake fires, while it is active
    quint64 m_nudges = 0;
    qint64 m_wakeups = 0;
    int m_serving = 0;  // rounds under way (a handler's own event loop may start another)
};
