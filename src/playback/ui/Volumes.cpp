// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/ui/Volumes.h"

#include <QAbstractSlider>
#include <QTimer>
#include <algorithm>

namespace {

// Keeps up to three sliders and the mixer volumes in step in both directions. Refresh, run by the
// timer and by setBar, writes volumes into the bars, and barChanged carries a moved bar back to
// the mixer. Both go through m_bars, with one slot per kind and null for no bar; the timer is
// started or stopped as slots fill and empty.
constexpr MixerKind kKinds[] = {MixerKind::Auxiliary, MixerKind::WaveOut, MixerKind::MidiOut};

quint8 clampVolume(int v) { return quint8(std::clamp(v, 0, 255)); }

}  // namespace

TVolumeControl::TVolumeControl(MixerBackend &mixer, QObject *owner)
    : QObject(owner), m_volumes(mixer), m_timer(new QTimer(this)) {
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &TVolumeControl::Refresh);
    updateTimer();
}

TVolumeControl::~TVolumeControl() {
    delete m_timer;
    m_timer = nullptr;
    for (QAbstractSlider *&b : m_bars) {
        if (b) {
            disconnect(b, nullptr, this, nullptr);
            b = nullptr;
        }
    }
}

int TVolumeControl::Interval() const { return m_timer->interval(); }

void TVolumeControl::setInterval(int ms) { m_timer->setInterval(std::max(0, ms)); }

void TVolumeControl::setVolume(MixerKind kind, int v) { m_volumes.setVolume(kind, clampVolume(v)); }

void TVolumeControl::setBar(MixerKind kind, QAbstractSlider *b) {
    QAbstractSlider *&held = m_bars[index(kind)];
    if (b == held)
        return;
    // One bar may serve several kinds. It is disconnected when this is its last slot; sooner would
    // cut off the other kinds.
    if (held && std::count(m_bars.begin(), m_bars.end(), held) == 1)
        disconnect(held, nullptr, this, nullptr);
    held = b;
    if (b)
        connect(b, &QObject::destroyed, this, &TVolumeControl::Notification, Qt::UniqueConnection);
    updateTimer();
    Refresh();
}

void TVolumeControl::Notification(QObject *AComponent) {
    for (QAbstractSlider *&b : m_bars) {
        // The bar is already being destroyed, so its address is compared and nothing in it is
        // used. The loop goes on after a match, as other slots may hold the same bar.
        if (b && static_cast<QObject *>(b) == AComponent)
            b = nullptr;
    }
    updateTimer();
}

void TVolumeControl::Refresh() {
    for (MixerKind kind : kKinds) {
        QAbstractSlider *b = bar(kind);
        if (!b)
            continue;
        b->setMinimum(0);
        b->setMaximum(255);
        const int v = volume(kind);
        // With volume 200 a vertical bar is set to 55, and barChanged turns 55 back into 200.
        b->setValue(b->orientation() == Qt::Vertical ? 255 - v : v);
        // The bar's change event becomes the component's alone.
        disconnect(b, &QAbstractSlider::valueChanged, nullptr, nullptr);
        // Qt cannot make a lambda connection unique, so without the disconnect above each refresh
        // would add another handler.
        connect(b, &QAbstractSlider::valueChanged, this, [this, b] { barChanged(b); });
    }
}

void TVolumeControl::barChanged(QAbstractSlider *b) {
    for (MixerKind kind : kKinds) {
        if (bar(kind) == b) {
            const int pos = b->value();
            setVolume(kind, b->orientation() == Qt::Vertical ? 255 - pos : pos);
            return;
        }
    }
}

// The timer ticks only while a bar is attached: without one its ticks would do nothing.
void TVolumeControl::updateTimer() {
    // A running timer is not started again, since that would restart its current interval.
    const bool anyBar = std::any_of(m_bars.begin(), m_bars.end(), [](QAbstractSlider *b) { return b != nullptr; });
    if (anyBar && !m_timer->isActive())
        m_timer->start();
    else if (!anyBar)
        m_timer->stop();
}
