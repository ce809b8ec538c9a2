// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Mixer seam: the output volumes of the system, in three kinds of device. A volume word
// holds the left channel in its low 16 bits and the right channel in its high 16 bits, each
// 0 (silent) to 65535 (full). UI thread only; no call blocks.
#include <QtGlobal>

enum class MixerKind {
    Auxiliary = 0,  // a CD or line device with its own volume
    WaveOut = 1,    // the wave output: sound the programs play
    MidiOut = 2,    // the synthesizer output
};

class MixerBackend {
public:
    virtual ~MixerBackend() = default;
    // Devices of a kind, numbered 0 to count - 1.
    virtual int deviceCount(MixerKind kind) const = 0;
    // Whether the device's volume can be changed.
    virtual bool hasVolumeControl(MixerKind kind, int device) const = 0;
    // The device's volume word; 0 when it cannot be read.
    virtual quint32 volumeWord(MixerKind kind, int device) const = 0;
    // Sets the device's volume word; ignored when the device cannot take it.
    virtual void setVolumeWord(MixerKind kind, int device, quint32 word) = 0;
};

// A system without any mixer device.
class NoMixer final : public MixerBackend {
public:
    int deviceCount(MixerKind) const override { return 0; }
    bool hasVolumeControl(MixerKind, int) const override { return false; }
    quint32 volumeWord(MixerKind, int) const override { return 0; }
    void setVolumeWord(MixerKind, int, quint32) override {}
};
