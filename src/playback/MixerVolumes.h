// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic of the output volume component: the device of each kind that it works on,
// and its volumes on a 0 to 255 scale. Volume words as in platform/MixerBackend.h.
#include "platform/MixerBackend.h"

#include <array>

// The mean of the two channels scaled to 0..255, rounded down: (left + right) >> 9.
quint8 VolumeFromWord(quint32 word);
// Both channels at v x 256 (so full volume is 65280, not 65535).
quint32 WordFromVolume(quint8 v);
// The first device of the kind whose volume can be changed, or -1 when there is none.
int ChooseVolumeDevice(const MixerBackend &mixer, MixerKind kind);

// The devices of the three kinds, chosen once when this is made; devices added or removed
// later are not noticed. The mixer is not owned and must outlive this. UI thread.
class MixerVolumes {
public:
    explicit MixerVolumes(MixerBackend &mixer);
    int device(MixerKind kind) const { return m_devices[index(kind)]; }
    // 0 when the kind has no device.
    quint8 volume(MixerKind kind) const;
    // Equal channels of v x 256; nothing when the kind has no device.
    void setVolume(MixerKind kind, quint8 v);

private:
    static int index(MixerKind kind) { return static_cast<int>(kind); }
    MixerBackend &m_mixer;
    std::array<int, 3> m_devices{-1, -1, -1};
};
