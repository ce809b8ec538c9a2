// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Heartbeat.h"

#include "platform/Clock.h"
#include "platform/TimerGranularity.h"

#include <QEvent>

#include <algorithm>
#include <limits>

namespace {

// A sleeping timer waiting for a moment of the clock looks again at least this often, so a
// clock set forward or a machine woken from suspend is noticed within a second.
constexpr qint64 kLongestWaitForClockMs = 1000;
// Timers of this interval and more are coarse: they keep to a grid of at most kCoarseGridMs.
constexpr int kCoarseMs = 50;
constexpr qint64 kCoarseGridMs = 100;

// The next moment after `t` at which the clock shows another second.
QDateTime NextSecond(const QDateTime &t) {
    return t.addMSecs(1000 - t.time().msec());
}

// The next moment after `t` at which the clock's minutes and seconds read `secondOfHour`
// (0 for "00:00"), in local time or in UTC, whichever comes first: files named in UTC change
// at the UTC hour, which in some zones falls at half past the local one.
QDateTime NextSecondOfHour(const QDateTime &t, int secondOfHour) {
    const auto next = [&](const QTime &time) {
        const int now = time.minute() * 60 + time.second();
        int ahead = (secondOfHour - now + 3600) % 3600;
        if (ahead == 0)
            ahead = 3600;
        return t.addMSecs(qint64(ahead) * 1000 - time.msec());
    };
    return std::min(next(t.toLocalTime().time()), next(t.toUTC().time()));
}

bool Always() {
    return true;
}

}  // namespace

// ---- The named rules ---------------------------------------------------------------------

Heartbeat::Rule Heartbeat::Rule::everySecond() {
    return Rule{{}, NextSecond};
}

Heartbeat::Rule Heartbeat::Rule::atSecondOfHour(int secondOfHour) {
    // Asked at every beat, and the local time costs a look-up of the time zone: the answer is
    // kept until the timer ticks again.
    return Rule{{}, [secondOfHour, askedFor = QDateTime(), answer = QDateTime()](const QDateTime &t) mutable {
                    if (t != askedFor || !askedFor.isValid()) {
                        askedFor = t;
                        answer = NextSecondOfHour(t, secondOfHour);
                    }
                    return answer;
                }};
}

Heartbeat::Rule Heartbeat::Rule::onNudge() {
    return Rule{Always, {}};
}

Heartbeat::Rule Heartbeat::Rule::onNudgeAnd(std::function<QDateTime()> nextChange) {
    return Rule{Always, [nextChange = std::move(nextChange)](const QDateTime &) { return nextChange(); }};
}

Heartbeat::Rule Heartbeat::Rule::whileIdle(std::function<bool()> idle) {
    return Rule{std::move(idle), {}};
}

Heartbeat::Rule Heartbeat::Rule::whileIdleUntilOwnNudge(std::function<bool()> idle) {
    Rule rule{std::move(idle), {}};
    rule.wokenByEveryNudge = false;
    return rule;
}

// ---- BeatTimer -----------------------------------------------------------------------------

BeatTimer::~BeatTimer() {
    if (m_heart)
        m_heart->forget(this);
}

void BeatTimer::setInterval(int ms) {
    ms = std::max(1, ms);
    if (ms == m_interval)
        return;
    m_interval = ms;
    if (m_active && m_heart)
        m_heart->restarted(this);
}

void BeatTimer::start() {
    m_active = true;
    if (m_heart)
        m_heart->restarted(this);
}

void BeatTimer::stop() {
    if (!m_active)
        return;
    m_active = false;
    if (m_heart)
        m_heart->stopped(this);
}

// ---- Heartbeat -----------------------------------------------------------------------------

Heartbeat::Heartbeat(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);  // the beats themselves are the coarse grid
    connect(&m_wake, &QTimer::timeout, this, &Heartbeat::serve);
}

Heartbeat::~Heartbeat() {
    for (const auto &e : m_entries)
        if (e->timer)
            e->timer->m_heart = nullptr;
}

qint64 Heartbeat::steadyNow() const {
    return m_clock.steadyMs();
}

Heartbeat::Entry *Heartbeat::find(const BeatTimer *timer) const {
    for (const auto &e : m_entries)
        if (e->timer == timer)
            return e.get();
    return nullptr;
}

void Heartbeat::add(BeatTimer *timer, Rule rule) {
    if (Entry *e = find(timer)) {
        e->rule = std::move(rule);
        arm();
        return;
    }
    if (timer->m_heart)
        timer->m_heart->forget(timer);
    auto entry = std::make_unique<Entry>();
    entry->timer = timer;
    entry->rule = std::move(rule);
    timer->m_heart = this;
    m_entries.push_back(std::move(entry));
    restarted(timer);
}

void Heartbeat::restarted(BeatTimer *timer) {
    Entry *e = find(timer);
    if (!e)
        return;
    if (timer->isActive()) {
        e->fresh = true;
        e->nextDue = firstDue(timer->interval());
    }
    arm();
}

void Heartbeat::stopped(BeatTimer *) {
    arm();
}

void Heartbeat::forget(BeatTimer *timer) {
    if (Entry *e = find(timer))
        e->timer = nullptr;
    timer->m_heart = nullptr;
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

void Heartbeat::nudge() {
    ++m_nudges;
    arm();
}

void Heartbeat::nudge(const BeatTimer *timer) {
    if (Entry *e = find(timer))
        ++e->ownNudges;
    arm();
}

void Heartbeat::nudgeOnChangeOf(QObject *object) { object->installEventFilter(this); }

bool Heartbeat::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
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

bool Heartbeat::wantsTick(const Entry &e, const QDateTime &now) const {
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

bool Heartbeat::isAsleep(const BeatTimer *timer) const {
    const Entry *e = find(timer);
    return e && running(*e) && !wantsTick(*e, wallNow());
}

void Heartbeat::record(Entry &e, const QDateTime &wall) {
    e.fresh = false;
    e.lastTick = wall;
    e.nudgeSeen = m_nudges;
    e.ownNudgeSeen = e.ownNudges;
}

void Heartbeat::tick(BeatTimer *timer) {
    if (Entry *e = find(timer))
        record(*e, wallNow());
    timer->fire();
    arm();
}

void Heartbeat::serve() {
    // Until this round ends, a handler waiting in an event loop of its own (a message box)
    // still gets the beats.
    m_wakeAt = steadyNow() + kFastTimerIntervalMs;
    m_wake.start(kFastTimerIntervalMs);
    ++m_serving;
    ++m_wakeups;
    const qint64 now = steadyNow();
    const QDateTime wall = wallNow();
    // By index: a handler may add a timer.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry &e = *m_entries[i];
        // A tick earlier in this round may have stopped it, or started it (then it counts
        // from this round).
        if (!running(e) || now < e.nextDue)
            continue;
        if (!wantsTick(e, wall))
            continue;
        record(e, wall);
        const int interval = e.timer->interval();
        e.nextDue += interval;
        if (e.nextDue <= now)
            e.nextDue = now + interval;
        e.timer->fire();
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
        const Entry &e = *p;
        if (!running(e))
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
