// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the log's disk work per burst: the three appends (each opening and closing the
// file) and the reload of the whole log for the log window, against the log's length; and
// the double-click's full read of the log into the grid.
#include "log/ActivityLog.h"
#include "log/LogReading.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Writes a log of `rows` complete rows at `path`.
void writeLog(const QString &path, int rows) {
    QByteArray text = QByteArray(kLogHeader) + "\r\n\r\n";
    for (int i = 0; i < rows; ++i)
        text += "20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180\r\n";
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

void BM_BurstStartAndEnd(benchmark::State &state) {
    QTemporaryDir dir;
    const int rows = int(state.range(0));
    ActivityLog log;
    for (auto _ : state) {
        state.PauseTiming();
        writeLog(dir.filePath("rec.log"), rows);
        log.LogPath = dir.filePath("rec.log");
        state.ResumeTiming();
        benchmark::DoNotOptimize(log.BurstStart("20/11/2002", "14:05:33", "0:05.120", 1000));
        benchmark::DoNotOptimize(log.BurstEnd("0:09.300", 1500, rows));
    }
}
BENCHMARK(BM_BurstStartAndEnd)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_JumpToEvent(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.log");
    writeLog(path, int(state.range(0)));
    LogGrid grid;
    for (auto _ : state)
        benchmark::DoNotOptimize(JumpToEvent(path, int(state.range(0)) / 2, grid));
}
BENCHMARK(BM_JumpToEvent)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
