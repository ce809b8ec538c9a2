// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Heartbeat.h"

#include "platform/Clock.h"
#include "platform/TimerGranularity.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QMetaMethod>
#include <QTimerEvent>

#include <algorithm>
#include <limits>

namespace {

// A sleeping timer waiting for a moment of the clock looks again at least this often, so a
// clock set forward or a machine woken from suspend is noticed within a second.
constexpr qint64 kLongestWaitForClockMs = 1000;
// Timers of this interval and more are coarse: they keep to a grid of at most kCoarseGridMs.
constexpr int kCoarseMs = 50;
constexpr qint64 kCoarseGridMs = 100;

}  // namespace

Heartbeat::Heartbeat(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {
    m_steady.start();
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);  // the beats themselves are the coarse grid
    connect(&m_wake, &QTimer::timeout, this, &Heartbeat::serve);
}

Heartbeat::~Heartbeat() = default;

void Heartbeat::adopt(QTimer *timer, Rule rule) {
    auto entry = std::make_unique<Entry>();
    Entry *e = entry.get();
    e->timer = timer;
    e->rule = std::move(rule);
    auto restart = [this, e] {
        if (e->timer && e->timer->isActive()) {
            park(*e);
            e->running = true;
            e->fresh = true;
            e->nextDue = firstDue(e->timer->interval());
        } else {
            e->running = false;
        }
        arm();
    };
    e->activeChanged = timer->bindableActive().addNotifier(restart);
    // A running timer given a new interval registers again without reporting a change of state.
    e->intervalChanged = timer->bindableInterval().addNotifier(restart);
    timer->installEventFilter(this);
    m_entries.push_back(std::move(entry));
    restart();
}

void Heartbeat::adopt(QTimer *timer) {
    adopt(timer, Rule());
}

qint64 Heartbeat::firstDue(int interval) const {
    const qint64 due = steadyNow() + interval;
    if (interval < kCoarseMs)  // on the beat, so that fast timers started together tick together
        return (due + kFastTimerIntervalMs - 1) / kFastTimerIntervalMs * kFastTimerIntervalMs;
    // Slower timers keep to a common grid, so that those of the same interval, and every
    // slower one, fall due at the same beats whenever they were started.
    const qint64 grid = std::min<qint64>(interval, kCoarseGridMs);
    return (due + grid - 1) / grid * grid;
}

void Heartbeat::park(Entry &e) {
    if (!e.timer || e.timer->timerId() <= 0)
        return;
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(e.timer->thread()))
        d->unregisterTimer(e.timer->timerId());
}

void Heartbeat::nudge() {
    ++m_nudges;
    arm();
}

void Heartbeat::nudge(const QTimer *timer) {
    for (const auto &e : m_entries)
        if (e->timer == timer)
            ++e->ownNudges;
    arm();
}

void Heartbeat::nudgeOnChangeOf(QObject *object) { object->installEventFilter(this); }

bool Heartbeat::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Timer:
        // An adopted timer's own registration came through after all: it is ours to fire.
        for (const auto &e : m_entries) {
            if (e->timer == watched && static_cast<QTimerEvent *>(event)->timerId() == e->timer->timerId()) {
                park(*e);
                arm();
                return true;
            }
        }
        break;
    case QEvent::EnabledChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        nudge();
        break;
    default:
        break;
    }
    return false;
}

bool Heartbeat::isIdle(const Entry &e) const {
    if (e.rule.idle)
        return e.rule.idle();
    return bool(e.rule.nextChange);
}

bool Heartbeat::isWoken(const Entry &e) const {
    return e.fresh || e.ownNudgeSeen != e.ownNudges || (e.rule.wokenByEveryNudge && e.nudgeSeen != m_nudges)
           || !isIdle(e);
}

bool Heartbeat::wantsTick(Entry &e, const QDateTime &now) const {
    if (isWoken(e))
        return true;
    if (!e.rule.nextChange)
        return false;
    if (!e.lastTick.isValid() || now < e.lastTick)  // the clock was set back
        return true;
    const QDateTime next = e.rule.nextChange(e.lastTick);
    return next.isValid() && now >= next;
}

QDateTime Heartbeat::wallNow() const {
    // In UTC: reading local time looks up the time zone on every call, many times a second.
    return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), Qt::UTC);
}

bool Heartbeat::isAsleep(const QTimer *timer) const {
    const QDateTime now = wallNow();
    for (const auto &e : m_entries)
        if (e->timer == timer)
            return e->running && e->timer && timer->isActive() && !wantsTick(*e, now);
    return false;
}

void Heartbeat::serve() {
    static const QMetaMethod timeout = QMetaMethod::fromSignal(&QTimer::timeout);
    // Until this round ends, a handler waiting in an event loop of its own (a message box)
    // still gets the beats, as it would get the timers' own messages.
    m_wakeAt = steadyNow() + kFastTimerIntervalMs;
    m_wake.start(kFastTimerIntervalMs);
    ++m_serving;
    ++m_wakeups;
    const qint64 now = steadyNow();
    const QDateTime wall = wallNow();
    for (const auto &p : m_entries) {
        Entry &e = *p;
        // A tick earlier in this round may have stopped it, or started it (then it counts
        // from this round).
        if (!e.running || !e.timer || !e.timer->isActive() || now < e.nextDue)
            continue;
        if (!wantsTick(e, wall))
            continue;
        e.fresh = false;
        e.lastTick = wall;
        e.nudgeSeen = m_nudges;
        e.ownNudgeSeen = e.ownNudges;
        const int interval = std::max(1, e.timer->interval());
        e.nextDue += interval;
        if (e.nextDue <= now)
            e.nextDue = now + interval;
        timeout.invoke(e.timer, Qt::DirectConnection);
    }
    if (--m_serving == 0)
        m_wake.stop();  // the round's own beat gives way to the next one due
    arm();
}

void Heartbeat::arm() {
    if (m_serving > 0)
        return;  // the round arms when it ends
    const qint64 now = steadyNow();
    QDateTime wall;  // read only when a sleeping timer needs it
    qint64 first = std::numeric_limits<qint64>::max();
    for (const auto &p : m_entries) {
        Entry &e = *p;
        if (!e.running || !e.timer || !e.timer->isActive())
            continue;
        qint64 at = e.nextDue;
        if (!isWoken(e)) {
            if (!e.rule.nextChange)
                continue;  // only a nudge wakes it
            if (!wall.isValid())
                wall = wallNow();
            qint64 wait = 0;
            if (e.lastTick.isValid() && wall >= e.lastTick) {
                const QDateTime next = e.rule.nextChange(e.lastTick);
                if (!next.isValid())
                    continue;  // only a nudge wakes it
                wait = std::clamp<qint64>(wall.msecsTo(next), 0, kLongestWaitForClockMs);
            }
            at = std::max(at, now + wait);
        }
        first = std::min(first, at);
    }
    if (first == std::numeric_limits<qint64>::max()) {
        m_wake.stop();
        return;
    }
    // The first beat after now at or after the earliest due time.
    const qint64 beat = kFastTimerIntervalMs;
    const qint64 from = std::max(first, now + 1);
    const qint64 at = (from + beat - 1) / beat * beat;
    // A wake-up already set for that beat or an earlier one stands: arming again (a nudge, a
    // timer started) must never push a due tick to a later beat, or a stream of nudges closer
    // than a beat would starve the timers. One too early only serves nothing and arms again.
    if (m_wake.isActive() && m_wakeAt <= at)
        return;
    m_wakeAt = at;
    m_wake.start(int(at - now));
}
