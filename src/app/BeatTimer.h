// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// BeatTimer: a timer of the window, ticked by the window's Heartbeat (app/Heartbeat.h) rather
// than by the event loop itself. It has what the window's code uses of a timer: an interval,
// a running state that start() and stop() set, and a timeout signal that runs its handlers.
// start() on a running timer starts its interval again, as on any timer.
//
// It ticks only while a heartbeat serves it (Heartbeat::add): a BeatTimer on its own never
// fires. The heartbeat may let it sleep by its rule; isActive() still reads true then.
// UI thread only.
#include <QObject>

class Heartbeat;

class BeatTimer final : public QObject {
    Q_OBJECT
public:
    explicit BeatTimer(QObject *parent = nullptr) : QObject(parent) {}
    ~BeatTimer() override;

    int interval() const { return m_interval; }
    // Milliseconds, at least 1; a running timer counts the new interval from now.
    void setInterval(int ms);
    bool isActive() const { return m_active; }
    void start();
    void stop();
    // The described component's Enabled flag: setting it to what it already is changes
    // nothing (a running timer keeps its due time).
    bool Enabled() const { return m_active; }
    void setEnabled(bool on) {
        if (on != m_active)
            on ? start() : stop();
    }

    // The heartbeat that serves it; null before it is added to one or after that one went.
    Heartbeat *heartbeat() const { return m_heart; }

Q_SIGNALS:
    void timeout();

private:
    friend class Heartbeat;
    void fire() { Q_EMIT timeout(); }

    Heartbeat *m_heart = nullptr;
    int m_interval = 1;
    bool m_active = false;
};
