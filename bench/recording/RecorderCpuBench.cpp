// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what the recorder costs while it waits and while it works; asserts nothing.
// For each phase, over the same span: the processor time of the whole process as a share of
// one core, its wake-ups per second (voluntary context switches of all its threads, from
// /proc) and its resident memory:
//  - idle: the window shown, no input, with the output volume on the sound server and the
//    two shipped prefix lists in the working folder;
//  - monitoring: Monitor Input on, silence from the input;
//  - recording at the defaults (8 kHz, 8 bits, mono, trigger 10) while speech with pauses
//    plays into the microphone of a private sound server, so the gate opens and closes;
//    `sox -d` with a silence effect and a bare `parec` record the same input at the same
//    time, and their figures are printed beside the recorder's; then the same with the
//    window minimised; then once more, shown, after the rig's own 20 ms reader of the input
//    is stopped, as on a desktop where no other program holds the input at a low latency,
//    shown, minimised and hidden (the offscreen platform paints a minimised window, which a
//    desktop does not);
//  - playing a long recording.
// Also the time from the application object's creation to the window's first paint (the
// sound server and the test sounds are made in between and left out).
// The benchmark's own process drives the window; nothing of its own ticks while measuring.
//
// Usage: bench_recorder_cpu [seconds per phase, default 60]
#include "app/Unit1.h"
#include "devices/PulseCaptureDevice.h"
#include "devices/PulseMixer.h"
#include "devices/PulsePlaybackDevice.h"
#include "recording/WaveIn.h"
#include "support/ProcessCounters.h"
#include "support/SpareSeams.h"
#include "widgets/TMMSlider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using bench::Figures;
using bench::sample;
using bench::Sample;
using bench::settle;

bool run(const QString &program, const QStringList &args, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void print(const char *what, const Figures &f, double beats = -1) {
    std::printf("  %-34s %6.2f %% of one core  %7.1f wake-ups/s (main thread %6.1f", what, f.cpuPercent, f.wakeups,
                f.mainWakeups);
    if (beats >= 0)
        std::printf(", window timers' beats %5.1f", beats);
    std::printf(")  RSS %5.1f MiB\n", f.rssKiB / 1024.0);
    std::fflush(stdout);
}

// Measures this process and the given others over `seconds` of the event loop.
std::vector<Figures> measure(int seconds, const std::vector<qint64> &others = {}) {
    std::vector<qint64> pids{qint64(getpid())};
    pids.insert(pids.end(), others.begin(), others.end());
    return bench::measure(seconds, pids);
}

class FirstPaint : public QObject {
public:
    QElapsedTimer since;
    qint64 paintedMs = -1;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && paintedMs < 0)
            paintedMs = since.elapsed();
        return false;
    }
};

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
    if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
    }
    p.reset();
}

// Stops the reader the rig keeps on the input (its process id is in the rig's folder).
void stopRigReader(const QString &rigDir) {
    QFile pidFile(rigDir + QStringLiteral("/reader.pid"));
    bool ok = false;
    const qint64 pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong(&ok) : 0;
    if (!ok || pid <= 1 || ::kill(pid_t(pid), SIGTERM) != 0)
        std::printf("  (the rig's input reader could not be stopped)\n");
}

}  // namespace

int main(int argc, char **argv) {
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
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
        QElapsedTimer appMade;
        appMade.start();
        QApplication app(argc, argv);
        const qint64 appMs = appMade.elapsed();
        FirstPaint firstPaint;
        const QString speech = work.filePath(QStringLiteral("speech.wav"));
        const QString raw = work.filePath(QStringLiteral("raw.wav"));
        const QString longPlay = work.filePath(QStringLiteral("long.wav"));
        const int repeats = seconds / 4 + 2;
        if (!run(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-w"), raw, QStringLiteral("Unit four, respond to the north gate. Engine seven is on scene.")})
            || !run(QStringLiteral("sox"), {raw, QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-b"),
                                            QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), speech,
                                            QStringLiteral("pad"), QStringLiteral("0"), QStringLiteral("3")})
            || !run(QStringLiteral("sox"), {speech, QStringLiteral("-b"), QStringLiteral("8"), longPlay,
                                            QStringLiteral("repeat"), QString::number(repeats)})) {
            std::printf("espeak-ng or sox missing\n");
            status = 1;
        } else {
            const QString oldDir = QDir::currentPath();
            QDir::setCurrent(work.path());
            for (const char *list : {"prefix.txt", "mylist.txt"})
                QFile::copy(QStringLiteral(SENTREL_SOURCE_DIR "/data/") + QLatin1String(list),
                            work.filePath(QLatin1String(list)));
            PulseCaptureDevice capture;
            PulseMixer mixer;
            PulsePlaybackDevice playback;
            SpareSeams spare(work.filePath(QStringLiteral("Sentrel.ini")));
            spare.seams.playbackDevice = &playback;
            spare.seams.mixer = &mixer;
            spare.seams.captureDevice = &capture;
            {
                firstPaint.since.start();
                TForm1 form(spare.seams);
                form.installEventFilter(&firstPaint);
                form.show();
                for (int i = 0; i < 500 && firstPaint.paintedMs < 0; ++i)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
                const Sample started = sample(getpid());
                std::printf("start-up: %lld ms to the window's first paint (application object %lld ms, window %lld ms), "
                            "RSS %.1f MiB\n",
                            static_cast<long long>(appMs + firstPaint.paintedMs), static_cast<long long>(appMs),
                            static_cast<long long>(firstPaint.paintedMs), started.rssKiB / 1024.0);
                settle(2000);
                std::printf("over %d s per phase:\n", seconds);

                // The window's own phases, with the beats of its timers' heartbeat.
                auto phase = [&](const char *what, int span, const std::vector<qint64> &others = {}) {
                    const qint64 beats0 = form.Heart->wakeups();
                    std::vector<Figures> f = measure(span, others);
                    print(what, f[0], double(form.Heart->wakeups() - beats0) / span);
                    return f;
                };
                phase("idle, window shown, no input", seconds);

                form.StartInput->click();  // Monitor Input
                settle(1000);
                phase("monitoring the input (silence)", seconds);
                form.StartInput->click();  // Stop Input
                settle(500);

                // Speech with pauses into the microphone, for the recorder, sox and parec alike.
                auto speaker = startProcess(
                    QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("while :; do paplay -d sentrel_mic \"$0\" || exit 1; done"), speech});
                auto sox = startProcess(QStringLiteral("sox"),
                                        {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"),
                                         QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-d"),
                                         QStringLiteral("-b"), QStringLiteral("8"),
                                         work.filePath(QStringLiteral("sox.wav")), QStringLiteral("silence"),
                                         QStringLiteral("1"), QStringLiteral("0.05"), QStringLiteral("4%"),
                                         QStringLiteral("-1"), QStringLiteral("0.5"), QStringLiteral("4%")});
                auto parec = startProcess(QStringLiteral("parec"),
                                          {QStringLiteral("--rate=8000"), QStringLiteral("--format=u8"),
                                           QStringLiteral("--channels=1"), QStringLiteral("--file-format=wav"),
                                           work.filePath(QStringLiteral("parec.wav"))});
                form.ReadyBtn->click();
                settle(1000);
                std::vector<qint64> others;
                for (auto *p : {sox.get(), parec.get()})
                    others.push_back(p ? p->processId() : qint64(getpid()));
                const std::vector<Figures> recorded = phase("recording speech with pauses", seconds, others);
                form.showMinimized();
                settle(1000);
                const std::vector<Figures> recordedMinimised =
                    phase("recording, window minimised", seconds, others);
                form.showNormal();
                settle(500);
                // The sound server's input runs as its readers ask: the rig keeps one reader
                // at 20 ms so that tests start at once, which has the server hand every
                // reader sound 50 times a second. A desktop has no such reader: then each
                // program gets sound as seldom as it asked for.
                stopRigReader(rigDir);
                settle(1500);
                const std::vector<Figures> recordedAlone =
                    phase("recording, no 20 ms reader beside it", seconds, others);
                form.showMinimized();
                settle(1000);
                const std::vector<Figures> minimisedAlone =
                    phase("recording, minimised, no 20 ms reader", seconds, others);
                form.showNormal();
                settle(500);
                // The offscreen platform goes on painting a minimised window, which a desktop's
                // window system does not: a hidden window is painted nowhere.
                form.hide();
                settle(1000);
                const std::vector<Figures> hiddenAlone =
                    phase("recording, hidden, no 20 ms reader", seconds, others);
                form.show();
                settle(500);
                const QString file = form.EditRecFilename;
                form.StopBtn->click();
                stopProcess(sox);
                stopProcess(parec);
                stopProcess(speaker);
                print("  beside it: sox -d with silence", recorded[1]);
                print("  beside it: parec", recorded[2]);
                print("  minimised, beside it: sox", recordedMinimised[1]);
                print("  minimised, beside it: parec", recordedMinimised[2]);
                print("  no 20 ms reader, beside it: sox", recordedAlone[1]);
                print("  no 20 ms reader, beside it: parec", recordedAlone[2]);
                print("  minimised, no 20 ms reader, beside it: sox", minimisedAlone[1]);
                print("  minimised, no 20 ms reader, beside it: parec", minimisedAlone[2]);
                print("  hidden, no 20 ms reader, beside it: sox", hiddenAlone[1]);
                print("  hidden, no 20 ms reader, beside it: parec", hiddenAlone[2]);
                std::printf("  (trigger %d; %lld bytes written, %lld buffers dropped)\n", form.trackbar1->position(),
                            static_cast<long long>(QFileInfo(file).size()),
                            static_cast<long long>(form.WaveIn1->DroppedBuffers()));

                spare.dialogs.openFile = longPlay;
                form.btnfile->click();
                form.btnplay->click();
                settle(1000);
                phase("playing a recording", seconds);
                form.BtnStop->click();

                form.showMinimized();
                settle(1000);
                phase("idle, window minimised", std::max(5, seconds / 4));
                form.showNormal();
                settle(500);

                // The handlers' own work, without the wake-up.
                auto perCall = [](auto &&f) {
                    constexpr int kCalls = 20000;
                    QElapsedTimer t;
                    t.start();
                    for (int i = 0; i < kCalls; ++i)
                        f();
                    return double(t.nsecsElapsed()) / 1e3 / kCalls;
                };
                std::printf("handler work per call: Timer2Timer %.1f us, Timer4Timer %.1f us, "
                            "DetectSignalTimer %.1f us, Timer5Timer %.1f us, PrefixSizeCheckTimer %.1f us\n",
                            perCall([&] { form.Timer2Timer(form.Timer2); }),
                            perCall([&] { form.Timer4Timer(form.Timer4); }),
                            perCall([&] { form.DetectSignalTimer(form.DetectSignal); }),
                            perCall([&] { form.Timer5Timer(form.Timer5); }),
                            perCall([&] { form.PrefixSizeCheckTimer(form.Timer5); }));
                std::printf("volume read by the window: %d, sound server %s\n", form.VolAdjust->position(),
                            mixer.isConnected() ? "connected" : "not connected");
            }
            QDir::setCurrent(oldDir);
        }
    }
    run(rigScript, {QStringLiteral("stop"), rigDir});
    return status;
}
