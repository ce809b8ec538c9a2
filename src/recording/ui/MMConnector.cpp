// SPDX-License-Identifier: GPL-3.0-or-later
// MMConnector.cpp: TMMConnector, the recording displays' link (kept under its unit name).
#include "recording/ui/MMConnector.h"

#include "platform/Clock.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMOscope.h"

// Feeds each buffer to three models and copies their results to the widgets. Feed() stamps the
// sound with its arrival time, advance() measures the blocks due by then, and show() paints;
// Refresh() repeats the last two steps between buffers. The needle model takes its sensitivity
// from the widget once, here.
TMMConnector::TMMConnector(const Clock &clock, TMMLevel *level, TMMMeter *meter, TMMOscope *scope,
                           BeatTimer *refresh)
    : m_clock(clock), m_levelBar(level), m_meterWidget(meter), m_scopeWidget(scope),
      m_scope(scope->innerWidth()), m_timer(refresh) {
    m_meter.setSensitivity(meter->sensitivity());
}

qint64 TMMConnector::nowMs() const { return m_clock.nowMs(); }

void TMMConnector::Open(int sampleRate, int bitsPerSample, int channels) {
    m_rate = sampleRate;
    m_bits = bitsPerSample;
    m_channels = channels;
    m_open = true;
    m_timer->start();
}

void TMMConnector::Close() {
    m_open = false;
    m_timer->stop();
    m_level.reset();
    m_meter.reset();
    m_scope.reset();
    // Without this, show() would skip the scope and leave the old trace on screen.
    m_traceChanged = true;
    show();
}

void TMMConnector::Feed(const QByteArray &pcm) {
    if (!m_open)
        return;
    const qint64 now = nowMs();
    m_level.feed(pcm, m_bits, m_channels, m_rate, now);
    m_meter.feed(pcm, m_bits, m_channels, m_rate, now);
    m_scope.feed(pcm, m_bits, m_channels);
    m_traceChanged = true;
    // Advancing at the arrival time measures the block that starts the buffer at once, without
    // waiting for a refresh.
    m_level.advance(now);
    m_meter.advance(now);
    show();
}

void TMMConnector::Refresh() {
    if (!m_open)
        return;
    const qint64 now = nowMs();
    m_level.advance(now);
    m_meter.advance(now);
    show();
}

// Measures without painting; the bar follows at the next show().
int TMMConnector::Value() {
    if (m_open)
        m_level.advance(nowMs());
    return m_level.value();
}

void TMMConnector::show() {
    m_levelBar->setValue(m_level.value());
    m_meterWidget->setLevelDb(m_meter.levelDb());
    // The trace changes in Feed() and Close(), not with time, so plain refreshes skip it.
    if (m_traceChanged) {
        m_scopeWidget->setTrace(m_scope.samples());
        m_traceChanged = false;
    }
}
