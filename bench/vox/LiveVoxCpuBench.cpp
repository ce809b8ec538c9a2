// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the recorder without a window (sentrel-vox --live) costs; asserts nothing.
// On a private sound server started for the run, over the same span per phase: the processor
// time of the whole process as a share of one core, its wake-ups per second (voluntary
// context switches of all its threads) and its resident memory:
//  - waiting: recording at the defaults (8 kHz, 8 bits, mono, trigger 10) with silence at
//    the input;
//  - recording speech with pauses played into the microphone, so that the gate opens and
//    closes, while `sox -d` with a silence effect and a bare `parec` record the same input;
//    their figures are printed beside it.
// Also its start-up: the time until its first file exists.
//
// Usage: bench_live_vox [seconds per phase, default 60]
#include "support/ProcessCounters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using bench::Figures;
using bench::measure;
using bench::sample;
using bench::Sample;
using bench::settle;

bool run(const QString &program, const QStringList &args, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void print(const char *what, const Figures &f) {
    std::printf("  %-40s %6.2f %% of one core  %7.1f wake-ups/s  RSS %5.1f MiB\n", what, f.cpuPercent,
                f.wakeups, f.rssKiB / 1024.0);
    std::fflush(stdout);
}

std::unique_ptr<QProcess> startProcess(const QString &program, const QStringList &args) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(program, args);
    if (!p->waitForStarted(5000)) {
        std::printf("%s did not start\n", qPrintable(program));
        return nullptr;
    }
    return p;
}

void stopProcess(std::unique_ptr<QProcess> &p) {
    if (!p)
        return;
    p->terminate();
    if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(3000);
    }
    p.reset();
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    QTemporaryDir work;
    const QString rigDir = work.filePath(QStringLiteral("pulse"));
    const QString rigScript = QStringLiteral(SENTREL_SOURCE_DIR "/tests/rig/pulse-rig.sh");
    if (!run(rigScript, {QStringLiteral("start"), rigDir})) {
        std::printf("the private sound server did not start\n");
        return 1;
    }
    qputenv("PULSE_SERVER", ("unix:" + rigDir + "/native").toUtf8());
    qputenv("SENTREL_SETTINGS", work.filePath(QStringLiteral("none.ini")).toUtf8());
    int status = 0;
    const QString raw = work.filePath(QStringLiteral("raw.wav"));
    const QString speech = work.filePath(QStringLiteral("speech.wav"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    if (!run(QStringLiteral("espeak-ng"),
             {QStringLiteral("-w"), raw,
              QStringLiteral("Unit four, respond to the north gate. Engine seven is on scene.")})
        || !run(QStringLiteral("sox"),
                {raw, QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-b"),
                 QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), speech,
                 QStringLiteral("pad"), QStringLiteral("0"), QStringLiteral("3")})) {
        std::printf("espeak-ng or sox missing\n");
        status = 1;
    } else {
        QElapsedTimer started;
        started.start();
        auto vox = startProcess(QStringLiteral(SENTREL_VOX), {QStringLiteral("--live"), out});
        while (vox && QDir(out).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty()
               && vox->state() == QProcess::Running && started.elapsed() < 20000)
            settle(5);
        if (!vox || QDir(out).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty()) {
            std::printf("sentrel-vox --live did not start recording\n");
            status = 1;
        } else {
            const Sample first = sample(vox->processId());
            std::printf("start-up: %lld ms to its first file, RSS %.1f MiB\n",
                        static_cast<long long>(started.elapsed()), first.rssKiB / 1024.0);
            settle(2000);
            std::printf("over %d s per phase:\n", seconds);
            print("waiting (silence at the input)", measure(seconds, {vox->processId()})[0]);

            auto speaker = startProcess(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("while :; do paplay -d sentrel_mic \"$0\" || exit 1; done"), speech});
            auto sox = startProcess(
                QStringLiteral("sox"),
                {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
                 QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-d"),
                 QStringLiteral("-b"), QStringLiteral("8"), work.filePath(QStringLiteral("sox.wav")),
                 QStringLiteral("silence"), QStringLiteral("1"), QStringLiteral("0.05"), QStringLiteral("4%"),
                 QStringLiteral("-1"), QStringLiteral("0.5"), QStringLiteral("4%")});
            auto parec = startProcess(
                QStringLiteral("parec"),
                {QStringLiteral("--rate=8000"), QStringLiteral("--format=u8"), QStringLiteral("--channels=1"),
                 QStringLiteral("--file-format=wav"), work.filePath(QStringLiteral("parec.wav"))});
            settle(1000);
            std::vector<qint64> pids{vox->processId()};
            for (auto *p : {sox.get(), parec.get()})
                pids.push_back(p ? p->processId() : vox->processId());
            const std::vector<Figures> f = measure(seconds, pids);
            print("recording speech with pauses", f[0]);
            print("  beside it: sox -d with silence", f[1]);
            print("  beside it: parec", f[2]);
            stopProcess(sox);
            stopProcess(parec);
            stopProcess(speaker);
        }
        stopProcess(vox);
        qint64 bytes = 0;
        for (const QFileInfo &i : QDir(out).entryInfoList({QStringLiteral("*.wav")}, QDir::Files))
            bytes += i.size();
        std::printf("  (%lld bytes written)\n", static_cast<long long>(bytes));
    }
    run(rigScript, {QStringLiteral("stop"), rigDir});
    return status;
}
