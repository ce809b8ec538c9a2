// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder ended from outside while it records: the program itself (not a window in
// the test) runs under the rig's sound server with a tone played into the microphone, and
// is sent a termination signal, or killed outright. The recording must be readable by sox
// and ffprobe afterwards; after a termination signal it is complete, with its log row and
// the settings saved as an ordinary exit leaves them.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/LogRows.h"

#include "platform/TerminationSignals.h"
#include "shell/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using namespace audiorig;

constexpr int kBytesPerSecond = 8000;  // the default recording format: 8 kHz, 8 bits, mono
constexpr int kCaptureBuffer = 2004;

// The program runs in a process of its own: waits on it sleep between rounds of events.
constexpr int kPauseMs = 20;

struct ToolRun {
    int code = -1;
    QString out, err;
};

ToolRun runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(30000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

quint32 u32At(const QByteArray &b, qsizetype at) {
    if (at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// What sox and ffprobe make of a WAV file.
struct Judged {
    qint64 soxSamples = -1;
    double soxSeconds = -1, soxRms = -1, ffprobeSeconds = -1;
    QString soxWarnings;
};

Judged judge(const QString &wav) {
    Judged j;
    const ToolRun info = runTool(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-s"), wav});
    if (info.code == 0)
        j.soxSamples = info.out.toLongLong();
    const ToolRun stat = runTool(QStringLiteral("sox"), {wav, QStringLiteral("-n"), QStringLiteral("stat")});
    if (stat.code == 0) {
        const QRegularExpression length(QStringLiteral(R"(Length \(seconds\):\s+([0-9.]+))"));
        const QRegularExpression rms(QStringLiteral(R"(RMS\s+amplitude:\s+([0-9.]+))"));
        j.soxSeconds = length.match(stat.err).captured(1).toDouble();
        j.soxRms = rms.match(stat.err).captured(1).toDouble();
        for (const QString &line : stat.err.split(u'\n'))
            if (line.contains(QStringLiteral("WARN")))
                j.soxWarnings += line + u'\n';
    }
    const ToolRun probe = runTool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                   QStringLiteral("format=duration"), QStringLiteral("-of"),
                                   QStringLiteral("default=nw=1:nk=1"), wav});
    if (probe.code == 0)
        j.ffprobeSeconds = probe.out.toDouble();
    return j;
}

// The recorder in a folder of its own, with its own settings file, recording from
// start-up; a tone in the microphone opens the gate.
class ProgramRun {
public:
    ~ProgramRun() {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        if (m_speaker) {
            m_speaker->kill();
            m_speaker->waitForFinished(5000);
        }
    }

    QString work() const { return m_dir.filePath(QStringLiteral("work")); }
    QString settings() const { return m_dir.filePath(QStringLiteral("Sentrel.ini")); }

    // Starts the program and waits until its recording file exists.
    ::testing::AssertionResult start() {
        QDir().mkpath(work());
        QFile ini(settings());
        if (!ini.open(QIODevice::WriteOnly))
            return ::testing::AssertionFailure() << "cannot write the settings";
        // "Bit Rate" is left out: the program fills it in after a second.
        ini.write("[Software\\Sentrel]\nTrigger=10\nDelay=1\nLogging=1\nSample Rate=8000\nROS=1\nFOH=0\n");
        ini.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SENTREL_SETTINGS"), settings());
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(work());
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(QStringLiteral(SENTREL_PROGRAM), {});
        if (!m_program.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the program did not start";
        if (!runEventsUntil([this] { return !wav().isEmpty(); }, 20000, kPauseMs))
            return ::testing::AssertionFailure() << "no recording was started";
        return ::testing::AssertionSuccess();
    }

    // Plays a tone of `ms` into the microphone, without waiting.
    bool playTone(int ms) {
        const Pcm f{8000, 16, 1};
        const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
        if (!writeWav(path, f, tone(f, 800, ms, 0.5)))
            return false;
        m_speaker = speakAsync(path);
        m_toneStarted.start();
        return m_speaker != nullptr;
    }
    qint64 msSinceToneStarted() const { return m_toneStarted.elapsed(); }

    QString fileOfKind(const QString &pattern) const {
        const QStringList names = QDir(work()).entryList({pattern}, QDir::Files);
        return names.size() == 1 ? QDir(work()).filePath(names[0]) : QString();
    }
    QString wav() const { return fileOfKind(QStringLiteral("*.wav")); }
    QString log() const { return fileOfKind(QStringLiteral("*.log")); }
    qint64 wavSize() const { return QFileInfo(wav()).size(); }

    void send(int signalNumber) { ::kill(pid_t(m_program.processId()), signalNumber); }
    QProcess &program() { return m_program; }

private:
    QTemporaryDir m_dir;
    QProcess m_program;
    std::unique_ptr<QProcess> m_speaker;
    QElapsedTimer m_toneStarted;
};

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SignalDuringRecording : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!rigAvailable())
            GTEST_SKIP() << "needs the private sound server (AUDIO test)";
    }
};

std::string signalName(int s) {
    switch (s) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    }
    return std::to_string(s);
}

// The signal arrives in the middle of a burst, with audio still in the write buffer.
TEST_P(SignalDuringRecording, TakesTheExitPath) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.playTone(6000));
    // Sizes reach the disk every two seconds of audio; a second after the first time they
    // do, a second of audio waits in the program's write buffer.
    ASSERT_TRUE(runEventsUntil([&] { return run.wavSize() >= 44 + 2 * kBytesPerSecond; }, 20000, kPauseMs))
        << "the tone was not recorded";
    QThread::msleep(1000);
    const qint64 onDiskBefore = run.wavSize() - 44;
    run.send(GetParam());
    ASSERT_TRUE(run.program().waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(run.program().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.program().exitCode(), 0);

    // The recording is finished exactly as Close finishes it.
    const QByteArray bytes = contents(run.wav());
    const qint64 n = u32At(bytes, 40);
    EXPECT_EQ(u32At(bytes, 4), quint32(bytes.size() - 8));
    EXPECT_EQ(bytes.size(), 44 + n + (n & 1) + 28);
    EXPECT_TRUE(bytes.endsWith(QByteArray("LIST\x14\0\0\0INFOISFT\x08\0\0\0Sentrel\0", 28)));
    EXPECT_GE(n, onDiskBefore + kCaptureBuffer) << "the buffered audio was lost";

    const Judged j = judge(run.wav());
    EXPECT_EQ(j.soxSamples, n);
    EXPECT_NEAR(j.soxSeconds, double(n) / kBytesPerSecond, 0.001);
    EXPECT_GT(j.soxRms, 0.1);  // the tone
    EXPECT_TRUE(j.soxWarnings.isEmpty()) << j.soxWarnings.toStdString();
    EXPECT_NEAR(j.ffprobeSeconds, double(n) / kBytesPerSecond, 0.01);

    // The burst's row ends where the recording ends.
    const QByteArray log = contents(run.log());
    ASSERT_TRUE(log.endsWith("\r\n")) << log.toStdString();
    const QString last = QString::fromLatin1(log.chopped(2).split('\n').last());
    LogRow row;
    ASSERT_TRUE(parseRow(last, &row)) << last.toStdString();
    EXPECT_EQ(parseMs(row.finish), (n * 1000 + kBytesPerSecond / 2) / kBytesPerSecond);
    EXPECT_EQ(parseMs(row.duration), parseMs(row.finish) - parseMs(row.start));

    // The settings were saved, the sample width mirrored during the run among them.
    const SettingsStore store(run.settings());
    const QString key = QString::fromUtf16(kSettingsKey);
    EXPECT_EQ(store.readValue(key, QStringLiteral("Bit Rate")), QStringLiteral("b8Bit"));
    EXPECT_EQ(store.readValue(key, QStringLiteral("Trigger")), QStringLiteral("10"));
    EXPECT_EQ(store.readValue(key, QStringLiteral("ROS")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringRecording, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &info) { return signalName(info.param); });

// Killed outright, the program leaves a recording whose header already tells of all but the
// last seconds of the audio on disk: sox and ffprobe read it without complaint.
TEST(KilledDuringRecording, FileIsReadableToWithinSecondsOfTheKill) {
    if (!rigAvailable())
        GTEST_SKIP() << "needs the private sound server (AUDIO test)";
    ProgramRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.playTone(12000));
    ASSERT_TRUE(runEventsUntil([&] { return run.wavSize() >= 44 + 4 * kBytesPerSecond; }, 25000, kPauseMs))
        << "the tone was not recorded";
    QThread::msleep(1200);
    const qint64 toneMs = run.msSinceToneStarted();
    run.send(SIGKILL);
    ASSERT_TRUE(run.program().waitForFinished(10000));

    const QByteArray bytes = contents(run.wav());
    const qint64 onDisk = bytes.size() - 44;
    const qint64 n = u32At(bytes, 40);
    EXPECT_EQ(u32At(bytes, 4), quint32(36 + n));
    EXPECT_LE(n, onDisk);
    EXPECT_LT(onDisk - n, 2 * kBytesPerSecond + kCaptureBuffer);
    // All the tone but the last seconds before the kill: the sizes' lag, the unwritten
    // buffer and the sound server's latency.
    EXPECT_GE(n, (toneMs - 4000) * kBytesPerSecond / 1000);

    const Judged j = judge(run.wav());
    EXPECT_EQ(j.soxSamples, n);
    EXPECT_NEAR(j.soxSeconds, double(n) / kBytesPerSecond, 0.001);
    EXPECT_GT(j.soxRms, 0.1);
    EXPECT_TRUE(j.soxWarnings.isEmpty()) << j.soxWarnings.toStdString();
    EXPECT_NEAR(j.ffprobeSeconds, double(n) / kBytesPerSecond, 0.01);
}

// The watch itself: a signal becomes a notification in the event loop, and the process
// goes on until the program decides to end.
TEST(TerminationSignalsTest, SignalArrivesInTheEventLoop) {
    TerminationSignals watch;
    ASSERT_TRUE(watch.isActive());
    QSignalSpy spy(&watch, &TerminationSignals::terminationRequested);
    EXPECT_FALSE(watch.wasRequested());
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    EXPECT_EQ(spy.count(), 0);  // nothing runs inside the handler
    ASSERT_TRUE(runEventsUntil([&] { return spy.count() == 2; }, 5000, kPauseMs));
    EXPECT_EQ(spy[0][0].toInt(), SIGTERM);
    EXPECT_EQ(spy[1][0].toInt(), SIGHUP);
    EXPECT_TRUE(watch.wasRequested());
    TerminationSignals second;  // one watch at a time
    EXPECT_FALSE(second.isActive());
}

}  // namespace
