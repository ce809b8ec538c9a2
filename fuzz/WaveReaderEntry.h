// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wave reader's fuzz entry: reads the bytes as a WAV file and checks what the reader
// promises about any input. Aborts when a promise is broken; returns 0 otherwise.
#include <cstddef>
#include <cstdint>

int fuzzWaveReader(const uint8_t *data, size_t size);
