// SPDX-License-Identifier: GPL-3.0-or-later
// MMConnector2.h: TMMPlayConnector, the playback displays' link (kept under its unit name).
#pragma once
// TMMPlayConnector: carries the played sound to the needle meter and the oscilloscope, the
// same displays that show the input while recording (the level bar shows the input only).
// A buffer is measured in time from its arrival, block by block, by a refresh that runs
// while playback feeds it. UI thread only; the widgets must outlive the connector.
#include "displaymodels/MeterBallistics.h"
#include "displaymodels/ScopeTrace.h"

#include <QByteArray>
#include <QTimer>

class Clock;
class TMMMeter;
class TMMOscope;

class TMMPlayConnector {
public:
    static constexpr int kRefreshMs = 40;

    TMMPlayConnector(const Clock &clock, TMMMeter *meter, TMMOscope *scope);
    TMMPlayConnector(const TMMPlayConnector &) = delete;
    TMMPlayConnector &operator=(const TMMPlayConnector &) = delete;

    // Playback started: the displays follow the played sound from now on.
    void Open();
    // Playback ended: the refresh stops and the displays return to rest.
    void Close();
    bool IsOpen() const { return m_open; }

    // One buffer of played PCM (8 or 16 bits, interleaved), heard from now on.
    void Feed(const QByteArray &pcm, int sampleRate, int bitsPerSample, int channels);
    void Refresh();

    double LevelDb() const { return m_meter.levelDb(); }

private:
    qint64 nowMs() const;

    const Clock &m_clock;
    TMMMeter *m_meterWidget;
    TMMOscope *m_scopeWidget;
    TMeterBallistics m_meter;
    TScopeTrace m_scope;
    QTimer m_timer;
    bool m_open = false;
};
