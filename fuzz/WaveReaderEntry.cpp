// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveReaderEntry.h"

#include "recording/WaveReader.h"
#include "recording/WaveUnits.h"

#include <QByteArray>
#include <cstdlib>

namespace {
// Hands the bytes to readWaveInfo, then holds the header it returns against the size of the input
// and against itself. Input the reader rejects ends the run early as a normal result, so only
// accepted files reach the checks. Every check goes through one helper that aborts.
void require(bool ok) {
    if (!ok)
        std::abort();
}
}  // namespace

int fuzzWaveReader(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<WaveInfo> info = readWaveInfo(bytes);
    if (!info)
        return 0;
    const WaveFormat &f = info->format;
    // The audio lies inside the file, after the header, in whole blocks.
    require(info->fileSize == static_cast<qint64>(size));
    require(info->dataOffset >= 20 && info->dataOffset <= info->fileSize);
    require(info->dataSize >= 0 && info->dataOffset + info->dataSize <= info->fileSize);
    // The test for a positive block comes first, so the remainder never divides by zero.
    require(f.blockAlign > 0 && info->dataSize % f.blockAlign == 0);
    require(f.channels > 0 && f.samplesPerSec > 0 && f.avgBytesPerSec > 0);
    // For 16-bit stereo at 44100 samples per second, the block must be 4 bytes and the rate
    // 176400.
    if (f.isPcm())
        require(f.blockAlign == f.bitsPerSample * f.channels / 8 &&
                f.avgBytesPerSec == uint32_t(f.blockAlign) * f.samplesPerSec);
    require(info->disp.size() <= WaveInfo::kMaxDispBytes);
    // Conversions of what was found never fail.
    const qint64 ms = waveunits::samplesToMs(info->sampleCount, f);
    require(ms >= 0);
    require(waveunits::samplesToBytes(waveunits::msToSamples(ms, f), f) >= 0);
    return 0;
}
