// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the WAV reader on arbitrary bytes.
#include "WaveReaderEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    return fuzzWaveReader(data, size);
}
