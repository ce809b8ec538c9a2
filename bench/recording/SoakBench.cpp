// SPDX-License-Identifier: GPL-3.0-or-later
// A long recording on a busy machine: prints how much of the input reached the recorder and
// the file, and the process's memory as the recording goes on; asserts nothing. Run by hand,
// outside the test suite (it takes as long as it records).
//
// The real window records at the defaults from a private sound server while speech with
// pauses plays into its microphone over and over, and busy loops keep every core loaded.
// Figures:
//  - input taken in: the recorder's captured time (Elapsed) against the wall clock since
//    Record, and what it reports lost;
//  - speech in the file: the file's audio against the speech played (the gate leaves the
//    pauses out, and it frames each phrase to within a buffer or two);
//  - memory: resident size every `report` seconds.
//
// Usage: bench_recording_soak [minutes, default 30] [busy loops, default one per core]
//                             [report seconds, default 60]
#include "app/Unit1.h"
#include "devices/PulseCaptureDevice.h"
#include "recording/Wave.h"
#include "recording/WaveIn.h"
#include "support/SpareSeams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

bool run(const QString &program, const QStringList &args, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// 16-bit mono PCM of a WAV file that sox wrote (44-byte header), or empty.
QByteArray pcmOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    const qsizetype data = all.indexOf("data");
    return data < 0 ? QByteArray() : all.mid(data + 8);
}

// Milliseconds from the first to the last sample above the default trigger's amplitude.
double speechMs(const QByteArray &pcm, int rate) {
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (std::abs(int(s[i])) > 3802) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first < 0 ? 0 : double(last - first + 1) * 1000.0 / rate;
}

}  // namespace

int main(int argc, char **argv) {
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int loops = argc > 2 ? std::max(0, atoi(argv[2])) : QThread::idealThreadCount();
    const int reportSeconds = argc > 3 ? std::max(5, atoi(argv[3])) : 60;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir work;
    const QString rigDir = work.filePath(QStringLiteral("pulse"));
    const QString rigScript = QStringLiteral(SENTREL_SOURCE_DIR "/tests/rig/pulse-rig.sh");
    if (!run(rigScript, {QStringLiteral("start"), rigDir})) {
        std::printf("the private sound server did not start\n");
        return 1;
    }
    qputenv("PULSE_SERVER", ("unix:" + rigDir + "/native").toUtf8());

    int status = 0;
    {
        QApplication app(argc, argv);
        // The programme: three phrases, each followed by four seconds of silence.
        const QStringList phrases{QStringLiteral("Unit four, respond to the north gate."),
                                  QStringLiteral("Engine seven is on scene, requesting a second ambulance."),
                                  QStringLiteral("Copy that, dispatch.")};
        QStringList parts;
        double speechPerProgrammeMs = 0;
        for (int i = 0; i < phrases.size(); ++i) {
            const QString raw = work.filePath(QStringLiteral("raw%1.wav").arg(i));
            const QString part = work.filePath(QStringLiteral("part%1.wav").arg(i));
            if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, phrases[i]})
                || !run(QStringLiteral("sox"), {raw, QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-b"),
                                                QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), part,
                                                QStringLiteral("norm"), QStringLiteral("-3"), QStringLiteral("pad"),
                                                QStringLiteral("0"), QStringLiteral("4")})) {
                std::printf("espeak-ng or sox missing\n");
                run(rigScript, {QStringLiteral("stop"), rigDir});
                return 1;
            }
            speechPerProgrammeMs += speechMs(pcmOf(part), 8000);
            parts << part;
        }
        const QString programme = work.filePath(QStringLiteral("programme.wav"));
        if (!run(QStringLiteral("sox"), parts + QStringList{programme})) {
            std::printf("sox could not join the phrases\n");
            run(rigScript, {QStringLiteral("stop"), rigDir});
            return 1;
        }
        const double programmeMs = double(pcmOf(programme).size()) / 16.0;
        std::printf("programme: %.1f s, of which %.1f s speech; %d busy loops; %d minutes\n",
                    programmeMs / 1000, speechPerProgrammeMs / 1000, loops, minutes);

        std::vector<std::unique_ptr<QProcess>> busy;
        for (int i = 0; i < loops; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            busy.push_back(std::move(p));
        }

        const QString oldDir = QDir::currentPath();
        QDir::setCurrent(work.path());
        PulseCaptureDevice capture;
        SpareSeams spare(work.filePath(QStringLiteral("Sentrel.ini")));
        spare.seams.captureDevice = &capture;
        {
            TForm1 form(spare.seams);
            form.show();
            const long startKb = residentKb();
            form.ReadyBtn->click();
            const QString file = form.EditRecFilename;
            QElapsedTimer wall;
            wall.start();

            std::unique_ptr<QProcess> speaker;
            int plays = 0;
            QElapsedTimer sinceReport;
            sinceReport.start();
            std::printf("minute  resident MB  captured/wall  file s  lost ms\n");
            QEventLoop loop;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                if (!speaker || speaker->state() == QProcess::NotRunning) {
                    speaker = std::make_unique<QProcess>();
                    speaker->start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("sentrel_mic"), programme});
                    ++plays;
                }
                if (sinceReport.elapsed() >= reportSeconds * 1000LL) {
                    sinceReport.restart();
                    std::printf("%6.1f  %11.1f  %13.4f  %6.1f  %7lld\n", wall.elapsed() / 60000.0, residentKb() / 1024.0,
                                double(form.WaveIn1->Position() + form.WaveIn1->LostMs()) / double(wall.elapsed()),
                                form.WaveFile1->Wave().dataSize() / 8000.0,
                                static_cast<long long>(form.WaveIn1->LostMs()));
                    std::fflush(stdout);
                }
            });
            ticker.start(100);
            QTimer::singleShot(minutes * 60000, &loop, &QEventLoop::quit);
            loop.exec();
            const qint64 wallMs = wall.elapsed();
            const qint64 capturedMs = form.WaveIn1->Position();
            const qint64 lostMs = form.WaveIn1->LostMs();
            // The phrase that is playing at the end counts in proportion.
            if (speaker) {
                speaker->kill();
                speaker->waitForFinished(2000);
            }
            form.StopBtn->click();
            const long endKb = residentKb();

            TMMWave wave;
            wave.setFileName(file);
            const double fileMs = wave.isValid() ? double(wave.length()) : 0;
            const double playedMs = wallMs - 300;  // the player starts at once, the input a little earlier
            const double speechPlayedMs = speechPerProgrammeMs * playedMs / programmeMs;
            std::printf("\nrecorded %.1f min with %d busy loops (%d programme plays)\n", wallMs / 60000.0, loops, plays);
            std::printf("input taken in: %.2f %% of the wall-clock time (%lld ms lost, %lld buffers dropped)\n",
                        100.0 * double(capturedMs + lostMs) / double(wallMs), static_cast<long long>(lostMs),
                        static_cast<long long>(form.WaveIn1->DroppedBuffers()));
            std::printf("speech in the file: %.1f s of %.1f s played (%.1f %%)\n", fileMs / 1000, speechPlayedMs / 1000,
                        100.0 * fileMs / std::max(1.0, speechPlayedMs));
            std::printf("resident memory: %.1f MB before Record, %.1f MB at the end\n", startKb / 1024.0, endKb / 1024.0);
            std::printf("messages shown: %d\n", spare.dialogs.errors);
        }
        QDir::setCurrent(oldDir);
        for (auto &p : busy) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
    run(rigScript, {QStringLiteral("stop"), rigDir});
    return status;
}
