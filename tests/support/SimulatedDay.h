// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A day and an hour of unattended recording through the real main window, run in moments on
// the fake clock. The program starts at 09:00:01 with record on start-up and the new file
// every hour stored as on; the capture device delivers a buffer every 250 ms, quiet but for
// speech-like bursts (a voiced pitch with its harmonics under a syllable envelope, over
// hiss) several times an hour. At 22:30 the user closes the recording and arms a programmed
// event from 23:00:01 to 09:59:50 the next day; it starts on time, changes file every hour
// like any recording and closes at its finish. The program is left at 10:00:00.5 the next
// morning. Each burst's buffers carry noise seeded by the burst and the buffer, so every
// buffer found in a file tells which burst it came from. Header-only; used by the test of
// the day and by its benchmark.
#include "support/CaptureBuffers.h"
#include "support/FormFixture.h"
#include "support/WindowTimers.h"

#include <QDir>
#include <QHash>
#include <QtMath>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

class SimulatedDay {
public:
    static constexpr int kBuffer = capturebuffers::kBuffer;
    static constexpr qint64 kStepMs = 250;
    static constexpr int kHours = 25;

    struct Burst {
        int id;
        QDateTime deliveredAt;  // clock time of its first buffer
        int buffers;
    };
    // Where a buffer of a burst came from.
    struct Origin {
        int burst;
        int index;
    };

    const QDateTime begin{QDate(2026, 6, 10), QTime(9, 0, 1)};
    const QDateTime eventStart{QDate(2026, 6, 10), QTime(23, 0, 1)};
    const QDateTime eventFinish{QDate(2026, 6, 11), QTime(9, 59, 50)};
    const QDateTime userCloses{QDate(2026, 6, 10), QTime(22, 30, 0)};
    const QDateTime end{QDate(2026, 6, 11), QTime(10, 0, 0, 500)};

    explicit SimulatedDay(FormFixture &f) : m_f(f) {
        f.clock.current = begin;
        f.writeSettings(QStringLiteral("[Software\\Sentrel]\nROS=1\nFOH=1\n"));
        m_w = &f.make();
        m_timers.emplace(*m_w, f.clock);
        planBursts();
    }

    TForm1 &window() { return *m_w; }
    const std::vector<Burst> &bursts() const { return m_delivered; }
    // The burst and buffer that a written buffer came from; none for anything else. The
    // table is built at the first question, after the run, so that it takes no memory
    // while the window's memory is watched.
    std::optional<Origin> originOf(const QByteArray &buffer) {
        if (m_origins.isEmpty())
            for (const Burst &b : m_delivered)
                for (int i = 0; i < b.buffers; ++i)
                    m_origins.insert(speech(b.id, i), {b.id, i});
        const auto it = m_origins.constFind(buffer);
        if (it == m_origins.constEnd())
            return std::nullopt;
        return *it;
    }
    static QByteArray quiet() { return capturebuffers::quiet(); }

    // Runs until the clock reads `until` (at most the end of the day), the user's steps
    // included.
    void runTo(const QDateTime &until) {
        const QDateTime stop = std::min(until, end);
        while (m_f.clock.current < stop)
            step(m_f.clock.current.msecsTo(stop) >= 1000);
    }
    // The user leaves the program.
    void exit() { m_w->Exit1Click(m_w->Exit1); }
    bool finished() const { return m_f.clock.current >= end; }

private:
    // Bursts at set minutes of every hour, none near the hour's turn and none while the user
    // has nothing recording; lengths of one to four seconds.
    void planBursts() {
        static constexpr int kMinutes[] = {3, 11, 19, 27, 36, 44, 52};
        int id = 0;
        for (QDateTime hour(begin.date(), QTime(begin.time().hour(), 0)); hour < end; hour = hour.addSecs(3600)) {
            for (int m : kMinutes) {
                const QDateTime at = hour.addSecs(m * 60 + (id * 7) % 50);
                if (at <= begin || at >= end || (at >= userCloses.addSecs(-60) && at <= eventStart.addSecs(60)))
                    continue;
                m_plan.push_back({id, at, 4 + (id * 5) % 13});
                ++id;
            }
        }
    }

    // A speech-like buffer: a voiced pitch with two harmonics, a syllable envelope that
    // never falls below the trigger's level within a burst, and hiss seeded by the burst
    // and the buffer.
    static QByteArray speech(int burst, int index) {
        QByteArray b(kBuffer, '\0');
        std::mt19937 rng(quint32(burst * 1009 + index));
        std::uniform_int_distribution<int> hiss(-6, 6);
        const double pitch = 110.0 + (burst % 7) * 15.0;
        for (int i = 0; i < kBuffer; ++i) {
            const double t = double(i) / 8000.0;
            const double syllable = 0.45 + 0.35 * std::pow(std::sin(M_PI * (t * 4.0 + index * 0.37)), 2);
            const double voice = std::sin(2 * M_PI * pitch * t) + 0.5 * std::sin(2 * M_PI * 2 * pitch * t)
                                 + 0.25 * std::sin(2 * M_PI * 3 * pitch * t);
            const int v = 128 + int(std::lround(syllable * voice * 60.0)) + hiss(rng);
            b[i] = char(std::clamp(v, 0, 255));
        }
        return b;
    }

    // The user's own steps at their times.
    void userActs() {
        TForm1 &w = *m_w;
        if (!m_userClosed && m_f.clock.current >= userCloses) {
            m_userClosed = true;
            w.StopBtn->click();
            w.StartCheck->click();  // tick: the pickers open
            w.ProgramStartDate->setDate(eventStart.date());
            w.ProgramStartTime->setTime(eventStart.time());
            w.ProgramEndDate->setDate(eventFinish.date());
            w.ProgramEndTime->setTime(eventFinish.time());
            w.ReadyBtn->click();  // arms the event
        }
    }

    // A burst is near: the timers run after every buffer, as often as the detector needs.
    bool burstNear() const {
        if (m_index != 0)
            return true;
        if (m_next < m_plan.size() && m_plan[m_next].deliveredAt <= m_f.clock.current.addSecs(2))
            return true;
        return m_lastEnd.isValid() && m_f.clock.current < m_lastEnd.addSecs(3);
    }

    // Quiet time passes a second at a time where the clock is on a whole second: four quiet
    // buffers, then the timers, which check the second's text (the rollover) or run once a
    // second (the programmed event), so none of their seconds is missed.
    void step(bool wholeSecondAllowed) {
        if (wholeSecondAllowed && m_f.clock.current.time().msec() == 0 && !burstNear()) {
            for (int i = 0; i < 4; ++i) {
                m_f.clock.advanceMs(kStepMs);
                m_f.capture.deliver(m_quiet);
            }
            m_timers->fireDue();
            userActs();
            return;
        }
        m_f.clock.advanceMs(kStepMs);
        QByteArray buffer;
        if (m_next < m_plan.size() && m_f.clock.current >= m_plan[m_next].deliveredAt) {
            Burst &b = m_plan[m_next];
            if (m_index == 0)
                b.deliveredAt = m_f.clock.current;
            buffer = speech(b.id, m_index);
            if (++m_index == b.buffers) {
                if (m_f.capture.running)
                    m_delivered.push_back(b);
                m_lastEnd = m_f.clock.current;
                ++m_next;
                m_index = 0;
            }
        } else {
            buffer = m_quiet;
        }
        m_f.capture.deliver(buffer);
        m_timers->fireDue();
        userActs();
    }

    FormFixture &m_f;
    TForm1 *m_w = nullptr;
    std::optional<WindowTimers> m_timers;
    std::vector<Burst> m_plan;
    std::vector<Burst> m_delivered;  // bursts delivered to a running input
    QHash<QByteArray, Origin> m_origins;
    const QByteArray m_quiet = quiet();
    QDateTime m_lastEnd;  // when the last burst's last buffer came
    size_t m_next = 0;
    int m_index = 0;
    bool m_userClosed = false;
};
