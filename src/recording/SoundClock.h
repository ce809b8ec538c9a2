// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock of the captured sound: the moment at which the sound being handed on was
// captured. While the input keeps up, that is now; while it works through a backlog (the
// program was held up and the device handed over everything it captured meanwhile at once),
// it is now less how much sound still waits behind the buffer being handed on. The level
// value, the burst detector and the log's clock read this clock, so that a backlog gives the
// rows the sound had. No widgets; UI thread only.
#include "platform/Clock.h"

#include <QtGlobal>

class SoundClock final : public Clock {
public:
    explicit SoundClock(const Clock &wall) : m_wall(wall) {}

    QDateTime now() const override {
        return m_behindMs == 0 ? m_wall.now() : m_wall.now().addMSecs(-m_behindMs);
    }
    qint64 nowMs() const override { return m_wall.nowMs() - m_behindMs; }

    // How far behind the wall clock the sound being handed on was captured (0: it keeps up).
    void setBehindMs(qint64 ms) { m_behindMs = ms > 0 ? ms : 0; }
    qint64 behindMs() const { return m_behindMs; }
    const Clock &wall() const { return m_wall; }

private:
    const Clock &m_wall;
    qint64 m_behindMs = 0;
};
