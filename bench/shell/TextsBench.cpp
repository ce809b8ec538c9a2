// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the texts the displays refresh many times a second.
#include "shell/Texts.h"

#include <benchmark/benchmark.h>

static void BM_FormatMilliseconds(benchmark::State &state) {
    qint64 t = 3725004;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatMilliseconds(t));
        t += 16;
    }
}
BENCHMARK(BM_FormatMilliseconds);

static void BM_FormatFileSize(benchmark::State &state) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    qint32 size = 5000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFileSize(size, english));
        size += 2004;
    }
}
BENCHMARK(BM_FormatFileSize);
