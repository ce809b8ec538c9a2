// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the start-up's settings load against the size of the settings file: the probes
// and reads of the seven values, as the main window makes them, on a file that also holds
// the keys of other programs.
#include "shell/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void writeSettings(const QString &path, qint64 bytes) {
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "[Other\\Program" + QByteArray::number(i) + "]\nsome value=" + QByteArray(200, 'x') + "\n";
    text += "[Software\\Sentrel]\nTrigger=10\nDelay=1\nLogging=1\nSample Rate=8000\nBit Rate=b8Bit\nROS=0\nFOH=0\n";
    for (const char *sub : {"Trigger", "Delay", "Logging", "Sample Rate", "ROS", "FOH"})
        text += "[Software\\Sentrel\\" + QByteArray(sub) + "]\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

// The load of the main window: one key check, six probes, eight reads.
void load(const SettingsStore &store) {
    const QString key = QString::fromUtf16(kSettingsKey);
    benchmark::DoNotOptimize(store.openKeyFullAccess(key));
    for (const char *name : {"Trigger", "Delay", "Logging", "Sample Rate", "ROS", "FOH"}) {
        benchmark::DoNotOptimize(store.createKey(key + u'\\' + QString::fromLatin1(name)));
        benchmark::DoNotOptimize(store.readValue(key, QString::fromLatin1(name)));
    }
    benchmark::DoNotOptimize(store.readValue(key, QStringLiteral("Bit Rate")));
}

// A fresh store per load, as at start-up: the file is read from disk each time.
void BM_SettingsLoad(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sentrel.ini"));
    writeSettings(path, state.range(0));
    for (auto _ : state)
        load(SettingsStore(path));
    state.counters["file_bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_SettingsLoad)->Arg(200)->Arg(1 << 20)->Arg(17 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
