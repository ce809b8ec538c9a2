// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TVolumeControl: the output volume component. It reads and sets the volumes of the first
// auxiliary (CD), wave output and MIDI output device able to change its volume, on a 0 to
// 255 scale, and can keep one track bar per kind in step with them: a timer refreshes the
// bars (a vertical bar shows 255 minus the volume, so that up is louder) and moving a bar
// sets its volume. The mixer is not owned and must outlive the component. UI thread.
#include "playback/MixerVolumes.h"

#include <QObject>
#include <array>

class QAbstractSlider;
class QTimer;

class TVolumeControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Interval READ Interval WRITE setInterval)
    Q_PROPERTY(int CDVolume READ CDVolume WRITE setCDVolume STORED false)
    Q_PROPERTY(int WaveVolume READ WaveVolume WRITE setWaveVolume STORED false)
    Q_PROPERTY(int MidiVolume READ MidiVolume WRITE setMidiVolume STORED false)
public:
    // Chooses the devices (once) and starts the refresh timer at 500 ms.
    explicit TVolumeControl(MixerBackend &mixer, QObject *owner = nullptr);
    // Detaches the bars: they keep their positions and no longer set a volume.
    ~TVolumeControl() override;

    int Interval() const;  // milliseconds
    void setInterval(int ms);

    // Volumes 0..255; a kind without a device reads 0 and ignores writes. Values outside
    // 0..255 are kept to the nearer end.
    int CDVolume() const { return volume(MixerKind::Auxiliary); }
    void setCDVolume(int v) { setVolume(MixerKind::Auxiliary, v); }
    int WaveVolume() const { return volume(MixerKind::WaveOut); }
    void setWaveVolume(int v) { setVolume(MixerKind::WaveOut, v); }
    int MidiVolume() const { return volume(MixerKind::MidiOut); }
    void setMidiVolume(int v) { setVolume(MixerKind::MidiOut, v); }
    int volume(MixerKind kind) const { return m_volumes.volume(kind); }
    void setVolume(MixerKind kind, int v);

    // The chosen device of a kind, or -1.
    int device(MixerKind kind) const { return m_volumes.device(kind); }

    // The bar kept in step with a kind; null when none. Attaching a bar refreshes at once;
    // the bar's value-changed handlers are replaced by the component's.
    QAbstractSlider *CDTrackBar() const { return bar(MixerKind::Auxiliary); }
    void setCDTrackBar(QAbstractSlider *b) { setBar(MixerKind::Auxiliary, b); }
    QAbstractSlider *WaveTrackBar() const { return bar(MixerKind::WaveOut); }
    void setWaveTrackBar(QAbstractSlider *b) { setBar(MixerKind::WaveOut, b); }
    QAbstractSlider *MidiTrackBar() const { return bar(MixerKind::MidiOut); }
    void setMidiTrackBar(QAbstractSlider *b) { setBar(MixerKind::MidiOut, b); }
    QAbstractSlider *bar(MixerKind kind) const { return m_bars[index(kind)]; }
    void setBar(MixerKind kind, QAbstractSlider *b);

    // Forgets every reference to a component that is being removed (called when an attached
    // bar is destroyed).
    void Notification(QObject *AComponent);

    // The timer's work: every attached bar to 0..255 at its kind's volume.
    void Refresh();

private:
    static int index(MixerKind kind) { return static_cast<int>(kind); }
    void barChanged(QAbstractSlider *b);
    void updateTimer();

    MixerVolumes m_volumes;
    std::array<QAbstractSlider *, 3> m_bars{};
    QTimer *m_timer;
};
