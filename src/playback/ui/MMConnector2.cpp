// SPDX-License-Identifier: GPL-3.0-or-later
// MMConnector2.cpp: TMMPlayConnector, the playback displays' link (kept under its unit name).
#include "playback/ui/MMConnector2.h"

#include "platform/Clock.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMOscope.h"

// Passes each played buffer to two models, the meter's with the arrival time and the scope's
// without, then copies their results to the widgets. Between buffers a 40 ms timer advances the
// meter alone. Feed and Refresh do nothing until Open has run and again after Close.
TMMPlayConnector::TMMPlayConnector(const Clock &clock, TMMMeter *meter, TMMOscope *scope)
    : m_clock(clock), m_meterWidget(meter), m_scopeWidget(scope), m_scope(scope->innerWidth()) {
    m_meter.setSensitivity(meter->sensitivity());
    m_timer.setInterval(kRefreshMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Refresh(); });
}

qint64 TMMPlayConnector::nowMs() const { return m_clock.nowMs(); }

void TMMPlayConnector::Open() {
    m_open = true;
    m_timer.start();
}

void TMMPlayConnector::Close() {
    // A repeated Close must leave the widgets alone, since they also show the input while
    // recording.
    if (!m_open)
        return;
    m_open = false;
    m_timer.stop();
    m_meter.reset();
    m_scope.reset();
    // The timer is stopped, so the reset values are pushed to the widgets here.
    m_meterWidget->setLevelDb(m_meter.levelDb());
    m_scopeWidget->setTrace(m_scope.samples());
}

void TMMPlayConnector::Feed(const QByteArray &pcm, int sampleRate, int bitsPerSample, int channels) {
    if (!m_open)
        return;
    const qint64 now = nowMs();
    m_meter.feed(pcm, bitsPerSample, channels, sampleRate, now);
    m_meter.advance(now);
    m_scope.feed(pcm, bitsPerSample, channels);
    m_meterWidget->setLevelDb(m_meter.levelDb());
    m_scopeWidget->setTrace(m_scope.samples());
}

void TMMPlayConnector::Refresh() {
    if (!m_open)
        return;
    m_meter.advance(nowMs());
    m_meterWidget->setLevelDb(m_meter.levelDb());
}
