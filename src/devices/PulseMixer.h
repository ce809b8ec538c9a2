// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mixer on the sound server (PulseAudio, or PipeWire's pulse server): its one wave
// output is the server's default output, whichever sink that is at the moment; there are no
// auxiliary or synthesizer devices.
//
// The volume is kept from the server's change notifications on a thread of libpulse's own,
// so reading it costs no round trip. With no server, or while the server is gone, the volume
// reads 0 and writes are ignored; the mixer tries the server again every retryMs and works
// again once it answers. Created and used on the UI thread; no call waits for the server.
#include "platform/MixerBackend.h"

#include <QObject>
#include <memory>

// The server keeps each channel's volume as a number where 65536 is full volume (0 dB) and
// more amplifies. A channel of the volume word maps to the same number, except that the full
// word, 65535, stands for the server's full volume; louder than full reads as full. So every
// channel word written reads back unchanged.
quint16 ChannelWordFromServerVolume(quint32 serverVolume);
quint32 ServerVolumeFromChannelWord(quint16 word);

class PulseMixer final : public QObject, public MixerBackend {
    Q_OBJECT
public:
    // Connects to the server named by the environment (PULSE_SERVER, or the user's own) in
    // the background; never starts a server.
    explicit PulseMixer(int retryMs = 1000, QObject *parent = nullptr);
    ~PulseMixer() override;

    int deviceCount(MixerKind kind) const override;                 // 1 wave output
    bool hasVolumeControl(MixerKind kind, int device) const override;  // the wave output
    quint32 volumeWord(MixerKind kind, int device) const override;
    void setVolumeWord(MixerKind kind, int device, quint32 word) override;

    // Whether the default output's volume is known: connected, and the sink read.
    bool isConnected() const;

Q_SIGNALS:
    // The known volume changed, or the server came or went (after the change is visible).
    void volumeChanged();

private:
    struct Private;
    struct SinkView;
    void apply(const SinkView &view, quint64 generation, bool always);
    std::unique_ptr<Private> d;
};
