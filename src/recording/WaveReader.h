// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Learns a RIFF WAVE file's format, where its audio lies and how long it is, by walking its
// chunks. Made to read what a crash or a power cut leaves behind: sizes that were never
// written (0) or that run past the end of the file do not hide the audio that reached the
// disk. It never trusts a size field for memory or position beyond the file itself.
#include "platform/WaveFormat.h"
#include "recording/Riff.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

class QIODevice;

struct WaveInfo {
    WaveFormat format;         // for PCM, block align and byte rate recomputed
    qint64 fileSize = 0;       // bytes of the whole file
    qint64 dataOffset = 0;     // file offset of the first audio byte
    qint64 dataSize = 0;       // audio bytes, whole blocks only
    qint64 sampleCount = 0;    // computed from dataSize
    std::array<QString, riff::kInfoIds.size()> info;  // INFO texts in kInfoIds order
    QByteArray disp;           // the first "DISP" chunk's bytes, if any (at most kMaxDispBytes)

    static constexpr qint64 kMaxDispBytes = 1 << 20;
};

// Reads from a random-access device open for reading; its size is the file size. Returns
// nothing when the bytes are no readable WAVE file: no "RIFF"/"WAVE" header, no "fmt " or
// no "data" chunk, or a format that describes no audio (no channels, rate, byte rate or
// block size).
std::optional<WaveInfo> readWaveInfo(QIODevice &device);

// The sample rates a sound card can have, in Hz. The programs that read files made
// elsewhere (conversion, sentrel-vox) take only these: a rate far outside them is a damaged
// or made-up header, and resampling it would make minutes or hours of sound of a few bytes.
inline constexpr qint64 kMinSoundCardRate = 1000;
inline constexpr qint64 kMaxSoundCardRate = 768000;
inline bool IsSoundCardRate(qint64 samplesPerSec) {
    return samplesPerSec >= kMinSoundCardRate && samplesPerSec <= kMaxSoundCardRate;
}
// Why a rate outside them is refused, for messages.
QString SoundCardRateProblem(qint64 samplesPerSec);

// The same for bytes in memory (used by the fuzz target and its corpus replay).
std::optional<WaveInfo> readWaveInfo(const QByteArray &bytes);
