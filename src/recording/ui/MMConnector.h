// SPDX-License-Identifier: GPL-3.0-or-later
// MMConnector.h: TMMConnector, the recording displays' link (kept under its unit name).
#pragma once
// TMMConnector: the last link of the recording chain. It takes every buffer the file
// component passes on, written or not, and drives the level bar, the needle meter and the
// oscilloscope from it through their models. The level value that the voice-operated gate
// and the burst detector compare with the trigger is the level model's value.
//
// A buffer is measured in time, not all at once: its arrival time comes from the clock, and
// each block of the level model is measured once its start within the buffer has elapsed.
// Blocks that are due are measured by the display refresh (every kRefreshMs while the input
// is open) and whenever the value is read, so a reader always sees every block that is due.
// The refresh's timer is the window's (its MeterRefresh): the connector starts it as the
// input opens and stops it as the input closes; the window runs Refresh() at its ticks.
// UI thread only; the widgets and the timer must outlive the connector.
#include "recording/LevelValue.h"
#include "displaymodels/MeterBallistics.h"
#include "displaymodels/ScopeTrace.h"

#include "app/BeatTimer.h"

#include <QByteArray>

class Clock;
class TMMLevel;
class TMMMeter;
class TMMOscope;

class TMMConnector {
public:
    static constexpr int kRefreshMs = 40;

    TMMConnector(const Clock &clock, TMMLevel *level, TMMMeter *meter, TMMOscope *scope, BeatTimer *refresh);
    TMMConnector(const TMMConnector &) = delete;
    TMMConnector &operator=(const TMMConnector &) = delete;

    // The input opened with this PCM layout (8 or 16 bits): displays follow from now on.
    void Open(int sampleRate, int bitsPerSample, int channels);
    // The input closed: the refresh stops and the displays fall back to rest (level 0,
    // needle at the left end, flat trace), so a later run starts from silence.
    void Close();
    bool IsOpen() const { return m_open; }

    // One buffer of the chain, arriving now. Ignored while closed.
    void Feed(const QByteArray &pcm);
    // Measures what is due now and shows it.
    void Refresh();
    // The level value 0..100 after measuring what is due now.
    int Value();

    // The level meter's decay, 1..16 (clamped).
    void SetDecay(int d) { m_level.setDecay(d); }
    int Decay() const { return m_level.decay(); }

    const TMMLevelValue &LevelModel() const { return m_level; }
    // Whether a refresh would show nothing new until the next buffer: no block still to be
    // measured can change the level or move the needle (silence at rest).
    bool Settled() const { return m_level.nextChangeMs() < 0 && m_meter.settled(); }

private:
    qint64 nowMs() const;
    void show();

    const Clock &m_clock;
    TMMLevel *m_levelBar;
    TMMMeter *m_meterWidget;
    TMMOscope *m_scopeWidget;
    TMMLevelValue m_level;
    TMeterBallistics m_meter;
    TScopeTrace m_scope;
    BeatTimer *m_timer;  // the display refresh's, running while the input is open
    bool m_open = false;
    bool m_traceChanged = false;
    int m_rate = 8000;
    int m_bits = 8;
    int m_channels = 1;
};
