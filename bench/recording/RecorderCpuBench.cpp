// Prints the processor time the recorder takes, as a share of one core; asserts nothing.
//  - idle: the window open, no input (its timers and displays only), with the output volume
//    on the sound server and the two shipped prefix lists in the working folder;
//  - recording at the defaults (8 kHz, 8 bits, mono, trigger 10) while speech with pauses
//    plays into the microphone of a private sound server, so the gate opens and closes.
// The process's own time is measured (getrusage), the sound server's is not.
//
// Usage: bench_recorder_cpu [recording seconds, default 60] [idle seconds, default 20]
#include "app/Unit1.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/PulseMixer.h"
#include "platform/PulseCaptureDevice.h"
#include "widgets/TMMSlider.h"

#include <QApplication>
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
#include <memory>
#include <sys/resource.h>

namespace {

class SilentDialogs final : public Dialogs {
public:
    MsgResult messageBox(const QString &text, const QString &, MsgType, MsgButtons) override {
        std::printf("message: %s\n", qPrintable(text));
        return MsgResult::No;
    }
    void errorBox(const QString &message) override { std::printf("error: %s\n", qPrintable(message)); }
    QString openFileName(const FileDialogSpec &) override { return {}; }
    QString saveFileName(const FileDialogSpec &) override { return {}; }
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool run(const QString &program, const QStringList &args, int timeoutMs = 30000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs the event loop for `seconds` and returns the process's processor time in that span as
// a percentage of one core. `tick` runs every 100 ms.
template <class F>
double measure(int seconds, F tick) {
    QEventLoop loop;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { tick(); });
    ticker.start(100);
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    loop.exec();
    return 100.0 * (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
}

}  // namespace

int main(int argc, char **argv) {
    const int recordSeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 20;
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
        const QString speech = work.filePath(QStringLiteral("speech.wav"));
        const QString raw = work.filePath(QStringLiteral("raw.wav"));
        if (!run(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-w"), raw, QStringLiteral("Unit four, respond to the north gate. Engine seven is on scene.")})
            || !run(QStringLiteral("sox"), {raw, QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-b"),
                                            QStringLiteral("16"), QStringLiteral("-c"), QStringLiteral("1"), speech,
                                            QStringLiteral("pad"), QStringLiteral("0"), QStringLiteral("3")})) {
            std::printf("espeak-ng or sox missing\n");
            status = 1;
        } else {
            const QString oldDir = QDir::currentPath();
            QDir::setCurrent(work.path());
            for (const char *list : {"prefix.txt", "mylist.txt"})
                QFile::copy(QStringLiteral(SENTREL_SOURCE_DIR "/data/") + QLatin1String(list), work.filePath(QLatin1String(list)));
            SystemClock clock;
            SilentDialogs dialogs;
            SystemDiskSpace disk;
            PulseCaptureDevice capture;
            PulseMixer mixer;
            TForm1Seams seams;
            seams.mixer = &mixer;
            seams.clock = &clock;
            seams.dialogs = &dialogs;
            seams.diskSpace = &disk;
            seams.captureDevice = &capture;
            seams.settingsPath = work.filePath(QStringLiteral("Sentrel.ini"));
            {
                TForm1 form(seams);
                form.show();
                measure(2, [] {});  // settle

                const double idle = measure(idleSeconds, [] {});
                std::printf("idle, window shown, no input: %.2f %% of one core over %d s\n", idle, idleSeconds);

                // Where the idle time goes: every timer of the window stopped, then one at a time.
                const QList<QTimer *> timers = form.findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
                QList<QTimer *> running;
                for (QTimer *t : timers) {
                    if (t->isActive()) {
                        running << t;
                        t->stop();
                    }
                }
                const int share = std::max(2, idleSeconds / 4);
                std::printf("  no timer running: %.2f %%\n", measure(share, [] {}));
                const std::pair<const char *, QTimer *> named[] = {
                    {"Timer2 (clock, free space)", form.Timer2}, {"Timer4 (date and time)", form.Timer4},
                    {"DetectSignal (burst detector)", form.DetectSignal}, {"SampleTimer", form.SampleTimer},
                    {"Timer5 (volume, prefix list size checks)", form.Timer5}};
                for (const auto &[name, t] : named) {
                    if (!running.contains(t))
                        continue;
                    t->start();
                    std::printf("  only %s: %.2f %%\n", name, measure(share, [] {}));
                    t->stop();
                }
                for (QTimer *t : running)
                    t->start();
                // The handlers' own work, without the timer's wake-up.
                auto perCall = [](auto &&f) {
                    constexpr int kCalls = 20000;
                    const double cpu0 = cpuSeconds();
                    for (int i = 0; i < kCalls; ++i)
                        f();
                    return (cpuSeconds() - cpu0) * 1e6 / kCalls;
                };
                std::printf("  handler work per call: Timer2Timer %.1f us, Timer4Timer %.1f us, "
                            "DetectSignalTimer %.1f us, Timer5Timer %.1f us, PrefixSizeCheckTimer %.1f us, "
                            "MyListSizeCheckTimer %.1f us\n",
                            perCall([&] { form.Timer2Timer(form.Timer2); }),
                            perCall([&] { form.Timer4Timer(form.Timer4); }),
                            perCall([&] { form.DetectSignalTimer(form.DetectSignal); }),
                            perCall([&] { form.Timer5Timer(form.Timer5); }),
                            perCall([&] { form.PrefixSizeCheckTimer(form.Timer5); }),
                            perCall([&] { form.MyListSizeCheckTimer(form.Timer5); }));
                std::printf("  volume read by the window: %d, sound server %s\n", form.VolAdjust->position(),
                            mixer.isConnected() ? "connected" : "not connected");

                form.ReadyBtn->click();
                std::unique_ptr<QProcess> speaker;
                int bursts = 0;
                const double recording = measure(recordSeconds, [&] {
                    if (!speaker || speaker->state() == QProcess::NotRunning) {
                        speaker = std::make_unique<QProcess>();
                        speaker->start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("sentrel_mic"), speech});
                        ++bursts;
                    }
                });
                const QString file = form.EditRecFilename;
                form.StopBtn->click();
                if (speaker) {
                    speaker->kill();
                    speaker->waitForFinished(2000);
                }
                std::printf("recording at 8000 Hz, 8 bits, mono, trigger %d: %.2f %% of one core over %d s "
                            "(%d phrases played, %lld bytes written, %lld buffers dropped)\n",
                            form.trackbar1->position(), recording, recordSeconds, bursts,
                            static_cast<long long>(QFileInfo(file).size()),
                            static_cast<long long>(form.WaveIn1->DroppedBuffers()));
            }
            QDir::setCurrent(oldDir);
        }
    }
    run(rigScript, {QStringLiteral("stop"), rigDir});
    return status;
}
