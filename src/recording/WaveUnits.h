// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between milliseconds, samples and bytes of a wave format. Each is a
// multiply-then-divide rounded to the nearest integer with halves rounded up
// (q + (2r div d)), computed without overflow for any 32-bit format field. A format whose
// divisor is zero gives 0.
#include "platform/WaveFormat.h"

#include <QtGlobal>

namespace waveunits {

// a × b ÷ d rounded as above; d == 0 gives 0. Rounds like integer division of the old
// platform for negative values too (halves away from zero).
qint64 mulDivRound(qint64 a, qint64 b, qint64 d);

qint64 samplesToMs(qint64 samples, const WaveFormat &f);
qint64 msToSamples(qint64 ms, const WaveFormat &f);
qint64 bytesToSamples(qint64 bytes, const WaveFormat &f);
// Rounded up to a whole number of blocks of the format's block align.
qint64 samplesToBytes(qint64 samples, const WaveFormat &f);

}  // namespace waveunits
