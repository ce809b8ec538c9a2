// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of Export Calls: an hour of 8 kHz 8-bit traffic (28.8 MB) cut into its calls, against
// the number of calls; and the walk over the frames of an hour of MPEG Layer-3 audio that
// cuts of MP3 recordings need first.
#include "log/ActivityLog.h"
#include "log/CallExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 kHourMs = 3600 * 1000;

QString offset(qint64 ms) {
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000)
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// An hour of PCM 8000 Hz, 8 bit, mono at `path`, and its log of `calls` calls spread evenly,
// each half of its share of the hour long.
void writeRecording(const QString &path, int calls) {
    const qint64 bytes = kHourMs * 8;
    QByteArray header("RIFF");
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            header.append(char(v >> (8 * i)));
    };
    u32(quint32(bytes + 36));
    header += "WAVEfmt ";
    u32(16);
    header.append("\x01\x00\x01\x00", 4);
    u32(8000);
    u32(8000);
    header.append("\x01\x00\x08\x00", 4);
    header += "data";
    u32(quint32(bytes));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(header);
    const QByteArray second(8000, '\x80');
    for (int s = 0; s < 3600; ++s)
        f.write(second);
    QFile log(path.left(path.size() - 4) + QStringLiteral(".log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray text = QByteArray(kLogHeader) + "\r\n\r\n";
    const qint64 share = kHourMs / calls;
    for (int i = 0; i < calls; ++i) {
        const qint64 start = i * share;
        const qint64 wall = 20 * 3600 + start / 1000;
        text += QStringLiteral("15/12/2026, %1:%2:%3,  %4,  %5,   %6\r\n")
                    .arg(wall / 3600 % 24, 2, 10, QLatin1Char('0'))
                    .arg(wall / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(wall % 60, 2, 10, QLatin1Char('0'))
                    .arg(offset(start), offset(start + share / 2), offset(share / 2))
                    .toLatin1();
    }
    log.write(text);
}

void BM_ExportHourOfPcm(benchmark::State &state) {
    QTemporaryDir dir;
    const QString rec = dir.filePath(QStringLiteral("rec.wav"));
    writeRecording(rec, int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(dir.filePath(QStringLiteral("calls"))).removeRecursively();
        state.ResumeTiming();
        const CallExportResult r = ExportCalls(rec, dir.filePath(QStringLiteral("calls")), QLocale::c());
        for (const ExportedCall &c : r.files)
            bytes += c.audioBytes;
    }
    state.SetBytesProcessed(bytes);
    state.counters["calls"] = double(state.range(0));
}
BENCHMARK(BM_ExportHourOfPcm)->Arg(60)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MpegFramesOfAnHour(benchmark::State &state) {
    // MPEG-2.5 Layer III, 8 kHz, 16 kbit/s: a 144-byte frame every 72 ms.
    const QByteArray frame = QByteArray::fromHex("ffe32800") + QByteArray(140, '\x55');
    QByteArray audio;
    for (qint64 ms = 0; ms < kHourMs; ms += 72)
        audio += frame;
    QBuffer buffer(&audio);
    buffer.open(QIODevice::ReadOnly);
    for (auto _ : state)
        benchmark::DoNotOptimize(MpegFrameStarts(buffer, 0, audio.size()));
    state.SetBytesProcessed(state.iterations() * audio.size());
}
BENCHMARK(BM_MpegFramesOfAnHour)->Unit(benchmark::kMillisecond);

}  // namespace
