// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/MixerVolumes.h"

// Converts between packed two-channel volume words and single byte volumes, and applies them to
// one device per kind. The constructor stores each chosen device under its kind; reading and
// setting look it up there and leave the backend alone when it is -1.
quint8 VolumeFromWord(quint32 word) { return quint8(((word & 0xFFFFu) + (word >> 16)) >> 9); }

// VolumeFromWord() gives v back exactly: 128 becomes 32768 per channel, and 65536 >> 9 is 128.
quint32 WordFromVolume(quint8 v) {
    const quint32 channel = quint32(v) * 256u;
    return channel | (channel << 16);
}

int ChooseVolumeDevice(const MixerBackend &mixer, MixerKind kind) {
    const int count = mixer.deviceCount(kind);
    for (int device = 0; device < count; ++device) {
        if (mixer.hasVolumeControl(kind, device))
            return device;
    }
    return -1;
}

MixerVolumes::MixerVolumes(MixerBackend &mixer) : m_mixer(mixer) {
    for (MixerKind kind : {MixerKind::Auxiliary, MixerKind::WaveOut, MixerKind::MidiOut})
        m_devices[index(kind)] = ChooseVolumeDevice(mixer, kind);
}

quint8 MixerVolumes::volume(MixerKind kind) const {
    const int dev = device(kind);
    return dev < 0 ? 0 : VolumeFromWord(m_mixer.volumeWord(kind, dev));
}

void MixerVolumes::setVolume(MixerKind kind, quint8 v) {
    const int dev = device(kind);
    if (dev >= 0)
        m_mixer.setVolumeWord(kind, dev, WordFromVolume(v));
}
