// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looks up a recording format by its properties among the formats the codec manager lists,
// for tests that take their cases as tables. Header-only; link sentrel_formats.
#include "formats/CodecManager.h"
#include "platform/WaveFormat.h"

#include <gtest/gtest.h>
#include <cstdint>

// The listed format of `tag` at `rate` and `channels`; for PCM of `pcmBits` bits, for MPEG
// Layer-3 (kbps > 0) of that bit rate. A failure of the calling test, and an empty format,
// when none is listed.
inline WaveFormat listedFormat(const char *label, uint16_t tag, uint32_t rate, uint16_t channels,
                               uint16_t pcmBits, uint32_t kbps) {
    const CodecManager codecs;
    for (const WaveFormat &f : codecs.formats(tag)) {
        if (f.samplesPerSec != rate || f.channels != channels)
            continue;
        if (tag == WaveTag::Pcm && f.bitsPerSample != pcmBits)
            continue;
        if (kbps && f.avgBytesPerSec != kbps * 125)
            continue;
        return f;
    }
    ADD_FAILURE() << "not listed: " << label;
    return {};
}
