// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/WaveUnits.h"

#include <limits>

namespace waveunits {

namespace {
// Converts between samples, milliseconds and bytes through one 128-bit multiply-then-divide, whose
// result is clamped to 64 bits.
__extension__ typedef __int128 Wide;

qint64 clampToI64(Wide v) {
    if (v > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (v < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}
}  // namespace

// Division truncates toward zero and r takes the product's sign, so (2 * r) / d adds -1, 0 or 1:
// 12 samples at 8000 Hz give 12000 / 8000, q = 1, r = 4000, hence 2 ms.
qint64 mulDivRound(qint64 a, qint64 b, qint64 d) {
    if (d == 0)
        return 0;
    const Wide p = static_cast<Wide>(a) * b;
    const Wide q = p / d;
    const Wide r = p % d;
    return clampToI64(q + (2 * r) / d);
}

qint64 samplesToMs(qint64 samples, const WaveFormat &f) {
    return mulDivRound(samples, 1000, f.samplesPerSec);
}

qint64 msToSamples(qint64 ms, const WaveFormat &f) {
    return mulDivRound(ms, f.samplesPerSec, 1000);
}

qint64 bytesToSamples(qint64 bytes, const WaveFormat &f) {
    return mulDivRound(bytes, f.samplesPerSec, f.avgBytesPerSec);
}

qint64 samplesToBytes(qint64 samples, const WaveFormat &f) {
    const qint64 bytes = mulDivRound(samples, f.avgBytesPerSec, f.samplesPerSec);
    const qint64 block = f.blockAlign;
    if (block <= 1 || bytes <= 0)
        return bytes;
    // With 65-byte blocks, 81 bytes become 130.
    return (bytes + block - 1) / block * block;
}

}  // namespace waveunits
