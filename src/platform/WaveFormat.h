// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wave format record of RIFF WAVE files (WAVEFORMATEX): what a recording is written in,
// what the format chooser and the conversion take and give.
#include <QByteArray>
#include <cstdint>

struct WaveFormat {
    uint16_t formatTag = 1;        // 1 = PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 8000;
    uint32_t avgBytesPerSec = 8000;
    uint16_t blockAlign = 1;
    uint16_t bitsPerSample = 8;
    QByteArray extra;              // cbSize is extra.size()

    static constexpr uint16_t kPcm = 1;

    bool isPcm() const { return formatTag == kPcm; }
    uint16_t cbSize() const { return static_cast<uint16_t>(extra.size()); }

    // PCM record with block align and byte rate computed from the others.
    static WaveFormat pcm(uint32_t rate, uint16_t bits, uint16_t channels) {
        WaveFormat f;
        f.formatTag = kPcm;
        f.channels = channels;
        f.samplesPerSec = rate;
        f.bitsPerSample = bits;
        f.blockAlign = static_cast<uint16_t>(channels * ((bits + 7) / 8));
        f.avgBytesPerSec = rate * f.blockAlign;
        return f;
    }

    friend bool operator==(const WaveFormat &, const WaveFormat &) = default;
};
