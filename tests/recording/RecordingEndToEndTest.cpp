// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder as a user runs it: the real window with the real capture device and clock,
// speech with long pauses played into the rig's microphone. The recording keeps the phrases
// and leaves the pauses out; monitoring moves the level bar and writes nothing.
#include "support/ListedFormats.h"
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"
#include "support/LogRows.h"

#include "formats/CodecManager.h"
#include "devices/PulseCaptureDevice.h"
#include "recording/Wave.h"
#include "recording/WaveIn.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMSlider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

using namespace audiorig;

constexpr double kBufferMs = 250.5;  // one capture buffer at the default format
// The smallest level above the default trigger 10 needs a block peak of 3802 of 32768.
constexpr double kTriggerAmplitude = 3802.0 / 32768.0;

// Samples from the first to the last one above the trigger's amplitude.
QByteArray trimmed(const Pcm &f, const QByteArray &pcm) {
    const std::vector<double> x = samples(f, pcm);
    long first = -1, last = -1;
    for (long i = 0; i < long(x.size()); ++i) {
        if (std::abs(x[size_t(i)]) > kTriggerAmplitude) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return {};
    return pcm.mid(first * f.bytesPerFrame(), (last - first + 1) * f.bytesPerFrame());
}

// Scales 16-bit PCM so that its peak is `peak` of full scale.
QByteArray normalised(const QByteArray &pcm, double peak) {
    const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    int max = 1;
    for (qsizetype i = 0; i < n; ++i)
        max = std::max(max, std::abs(int(s[i])));
    QByteArray out(pcm.size(), '\0');
    auto *d = reinterpret_cast<qint16 *>(out.data());
    for (qsizetype i = 0; i < n; ++i)
        d[i] = qint16(std::lround(s[i] * peak * 32767.0 / max));
    return out;
}

// Runs a program; its standard error when it fails or says anything, else empty.
QString complaints(const QString &program, const QStringList &args, QByteArray *out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("did not finish");
    if (out)
        *out = p.readAllStandardOutput();
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitCode() != 0 && err.isEmpty())
        return QStringLiteral("exit code %1").arg(p.exitCode());
    return err;
}

// Seconds of audio in a file, as ffprobe reads its stream; -1 when it cannot.
double probedSeconds(const QString &path) {
    QByteArray out;
    if (!complaints(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                                QStringLiteral("stream=duration"), QStringLiteral("-of"),
                                                QStringLiteral("default=nw=1:nk=1"), path},
                    &out)
             .isEmpty())
        return -1;
    bool ok = false;
    const double d = out.trimmed().toDouble(&ok);
    return ok ? d : -1;
}

// Bursts of a loud tone between pauses, as 16-bit mono at 8 kHz.
QByteArray bursts(int count, int toneMs, int pauseMs) {
    const Pcm f{8000, 16, 1};
    QByteArray out = silence(f, 500);
    for (int i = 0; i < count; ++i)
        out += tone(f, 700 + 200 * i, toneMs, 0.6) + silence(f, pauseMs);
    return out;
}

class RecordingEndToEnd : public WindowTest<> {
protected:
    void SetUp() override {
        if (!rigAvailable())
            GTEST_SKIP() << "needs the private sound server (AUDIO test)";
        f.seams.clock = &clock;
        f.seams.diskSpace = &disk;
        f.seams.captureDevice = &device;
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        if (m_restoreServer) {
            EXPECT_TRUE(startServer()) << "the rig could not be put back";
        }
    }
    // Sound sources go to a folder of their own, apart from the recordings.
    QString sourcePath(const QString &name) const {
        QDir(f.dir.path()).mkpath(QStringLiteral("sources"));
        return f.dir.filePath(QStringLiteral("sources/") + name);
    }
    QStringList wavFiles() const { return QDir(f.dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files); }
    QString errors() const { return f.dialogs.errors.join(u'|'); }
    // Writes the sound into the sources folder and plays it into the microphone, returning
    // at once; the event loop runs while it plays.
    std::unique_ptr<QProcess> speakPcm(const QString &name, const QByteArray &pcm16at8k) {
        const QString path = sourcePath(name);
        if (!writeWav(path, Pcm{8000, 16, 1}, pcm16at8k))
            return nullptr;
        return speakAsync(path);
    }
    // Records while the sound plays, then closes the recording; its path, or empty.
    QString recordWhileSpeaking(const QByteArray &pcm16at8k) {
        w->ReadyBtn->click();
        if (!w->StopBtn->isEnabled())
            return {};
        const QString path = w->EditRecFilename;
        runEventsFor(300);
        std::unique_ptr<QProcess> speaker = speakPcm(QStringLiteral("programme.wav"), pcm16at8k);
        if (!speaker)
            return {};
        runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 60000);
        runEventsFor(600);
        w->StopBtn->click();
        return path;
    }

    SystemClock clock;
    SystemDiskSpace disk;
    PulseCaptureDevice device;

    // The test changes the sound server: start it afresh at the end.
    void restoreServerAfterwards() { m_restoreServer = true; }

private:
    bool m_restoreServer = false;
};

TEST_F(RecordingEndToEnd, RecordingKeepsThePhrasesAndLeavesOutThePauses) {
    const Pcm speechFormat{8000, 16, 1};
    const QStringList phrases{QStringLiteral("Unit four, respond to the north gate."),
                              QStringLiteral("Engine seven is on scene."),
                              QStringLiteral("Copy that, dispatch.")};
    QByteArray programme = silence(speechFormat, 1000);
    double speechMs = 0;
    for (int i = 0; i < phrases.size(); ++i) {
        const QString path = sourcePath(QStringLiteral("phrase%1.wav").arg(i));
        Pcm got;
        QByteArray pcm;
        if (!speechWav(path, phrases[i], speechFormat) || !readWav(path, &got, &pcm))
            GTEST_SKIP() << "espeak-ng or sox missing";
        const QByteArray phrase = trimmed(speechFormat, normalised(pcm, 0.8));
        speechMs += phrase.size() / 2 * 1000.0 / speechFormat.sampleRate;
        programme += phrase + silence(speechFormat, 3000);
    }
    const QString programmePath = sourcePath(QStringLiteral("programme.wav"));
    ASSERT_TRUE(writeWav(programmePath, speechFormat, programme));
    const double programmeMs = programme.size() / 2 * 1000.0 / speechFormat.sampleRate;

    w->ReadyBtn->click();
    ASSERT_TRUE(w->StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
    const QString path = w->EditRecFilename;
    runEventsFor(500);
    std::unique_ptr<QProcess> speaker = speakAsync(programmePath);
    ASSERT_TRUE(speaker);
    ASSERT_TRUE(runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 60000));
    runEventsFor(1000);
    w->StopBtn->click();
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_EQ(w->EditPlayFilename->text(), path);

    TMMWave wave;
    wave.setFileName(path);
    ASSERT_TRUE(wave.isValid());
    const double recordedMs = double(wave.length());
    std::printf("speech %.0f ms in a programme of %.0f ms; recorded %.0f ms\n", speechMs, programmeMs, recordedMs);
    RecordProperty("recorded_ms", int(recordedMs));
    RecordProperty("speech_ms", int(speechMs));
    // Each phrase loses the buffer in which it starts and may keep one or two after it ends
    // or lose one where a word gap lets the level fall.
    EXPECT_NEAR(recordedMs, speechMs, 2 * kBufferMs * phrases.size());
    EXPECT_LT(recordedMs, programmeMs - 6000);  // the pauses are not in the file

    QProcess sox;
    sox.start(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("stat")});
    ASSERT_TRUE(sox.waitForFinished(10000));
    EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
    const QString stat = QString::fromUtf8(sox.readAllStandardError());
    EXPECT_TRUE(stat.contains(QStringLiteral("Length (seconds)"))) << stat.toStdString();

    // The speech is in the file: most of its audio is loud.
    const std::vector<double> x = samples(Pcm{8000, 8, 1}, wave.readData(0, wave.dataSize()));
    EXPECT_GT(rms(x), 0.05);
}

TEST_F(RecordingEndToEnd, MonitorInputMovesTheLevelBarAndWritesNothing) {
    const QString speech = sourcePath(QStringLiteral("monitor.wav"));
    if (!speechWav(speech, QStringLiteral("Testing the monitor, one two three."), Pcm{8000, 16, 1}))
        GTEST_SKIP() << "espeak-ng or sox missing";
    w->StartInput->click();
    ASSERT_EQ(w->StartInput->text(), u"Stop Input") << f.dialogs.errors.join(u'|').toStdString();
    int highest = 0;
    std::unique_ptr<QProcess> speaker = speakAsync(speech);
    ASSERT_TRUE(speaker);
    runEventsUntil(
        [&] {
            highest = std::max(highest, w->MMLevel1->value());
            return speaker->state() == QProcess::NotRunning;
        },
        30000);
    runEventsFor(500);
    w->StartInput->click();
    EXPECT_GT(highest, 10);
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    EXPECT_TRUE(wavFiles().isEmpty());
    EXPECT_EQ(w->MMLevel1->value(), 0);
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
}

// Every input disappears from the server during a recording (the sound card unplugged): the
// server keeps quiet about it, but an input that delivers nothing is a lost device. The
// recording is finished with what came before, and the user is told.
TEST_F(RecordingEndToEnd, LosingEveryInputFinishesTheRecordingWithTheMessage) {
    restoreServerAfterwards();
    w->ReadyBtn->click();
    ASSERT_TRUE(w->StopBtn->isEnabled()) << errors().toStdString();
    const QString path = w->EditRecFilename;
    runEventsFor(300);
    std::unique_ptr<QProcess> speaker = speakPcm(QStringLiteral("tone.wav"), tone(Pcm{8000, 16, 1}, 700, 1500, 0.6));
    ASSERT_TRUE(speaker);
    runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 10000);
    ASSERT_TRUE(removeEveryInput());
    QElapsedTimer noticed;
    noticed.start();
    ASSERT_TRUE(runEventsUntil([&] { return !f.dialogs.errors.isEmpty(); }, 8000)) << "the loss went unnoticed";
    std::printf("the lost input was noticed after %lld ms\n", static_cast<long long>(noticed.elapsed()));
    EXPECT_EQ(f.dialogs.errors, QStringList{QStringLiteral("The sound device stopped working or was removed.")});
    EXPECT_FALSE(w->StopBtn->isEnabled());
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    EXPECT_EQ(w->EditPlayFilename->text(), path) << "the finished recording is in the player";
    EXPECT_GT(probedSeconds(path), 0.5) << "the tone before the loss is in a readable file";
    EXPECT_EQ(complaints(QStringLiteral("soxi"), {path}), QString());
}

// The sound server stops and comes back later (restarted, or the session's server replaced)
// between two recordings. While it is away Record fails as the description says, without a
// recording left behind; once it is back Record works without restarting the program.
TEST_F(RecordingEndToEnd, RecordWorksAgainAfterTheServerRestarts) {
    restoreServerAfterwards();
    const QString first = recordWhileSpeaking(tone(Pcm{8000, 16, 1}, 700, 1000, 0.6));
    ASSERT_FALSE(first.isEmpty()) << errors().toStdString();
    ASSERT_TRUE(errors().isEmpty()) << errors().toStdString();

    ASSERT_TRUE(stopServer());
    runEventsFor(4000);  // longer than the sound libraries' own attempts to reconnect
    w->ReadyBtn->click();
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_TRUE(f.dialogs.errors[0].startsWith(u"WaveInOpen:\n\r")) << errors().toStdString();
    EXPECT_FALSE(w->StopBtn->isEnabled());
    EXPECT_FALSE(w->PauseBtn->isEnabled()) << "nothing to pause";
    EXPECT_TRUE(w->EditRecFilename2->text().isEmpty()) << "no name of a file that was never written";
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    EXPECT_EQ(wavFiles(), QStringList{QFileInfo(first).fileName()}) << "no empty recording left behind";

    ASSERT_TRUE(startServer());
    const QString second = recordWhileSpeaking(bursts(1, 1500, 500));
    ASSERT_FALSE(second.isEmpty()) << errors().toStdString();
    EXPECT_EQ(f.dialogs.errors.size(), 1) << errors().toStdString();
    EXPECT_GT(probedSeconds(second), 0.8) << "the second recording holds the tone";
}

// The window thread stops for ten seconds in the middle of a recording (a write that blocks,
// a busy machine). The sound keeps arriving meanwhile and reaches the file afterwards.
TEST_F(RecordingEndToEnd, TenSecondsOfAStalledWindowLoseNothing) {
    constexpr int kToneMs = 14000;
    w->ReadyBtn->click();
    ASSERT_TRUE(w->StopBtn->isEnabled()) << errors().toStdString();
    const QString path = w->EditRecFilename;
    runEventsFor(300);
    std::unique_ptr<QProcess> speaker = speakPcm(QStringLiteral("long-tone.wav"), tone(Pcm{8000, 16, 1}, 700, kToneMs, 0.6));
    ASSERT_TRUE(speaker);
    runEventsFor(1500);
    QThread::sleep(10);  // nothing runs on the window thread
    ASSERT_TRUE(runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 20000));
    runEventsFor(800);
    w->StopBtn->click();
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
    EXPECT_EQ(w->WaveIn1->DroppedBuffers(), 0);
    const double seconds = probedSeconds(path);
    std::printf("a tone of %.1f s recorded as %.2f s across a stall of 10 s\n", kToneMs / 1000.0, seconds);
    // All but the first buffer (judged on the silence before it) and the server's latency.
    EXPECT_GT(seconds, kToneMs / 1000.0 - 0.8);
    EXPECT_LT(seconds, kToneMs / 1000.0 + 0.6);
}

// A transmission that begins and ends while the window is held up arrives, with the silence
// around it, in one backlog: it still gets its row, with the time it began and its length
// (the detector runs on the sound's clock).
TEST_F(RecordingEndToEnd, ATransmissionWhileTheWindowWasHeldUpGetsItsRow) {
    constexpr int kToneMs = 1500;
    w->ReadyBtn->click();
    ASSERT_TRUE(w->StopBtn->isEnabled()) << errors().toStdString();
    const QString wav = w->EditRecFilename;
    const QString log = QDir(f.dir.path()).absoluteFilePath(w->Logfilename);
    runEventsFor(300);
    const QDateTime spoken = QDateTime::currentDateTime();
    std::unique_ptr<QProcess> speaker =
        speakPcm(QStringLiteral("burst.wav"), silence(Pcm{8000, 16, 1}, 1000)
                                                  + tone(Pcm{8000, 16, 1}, 700, kToneMs, 0.6)
                                                  + silence(Pcm{8000, 16, 1}, 3000));
    ASSERT_TRUE(speaker);
    QThread::sleep(7);  // nothing runs on the window thread; the tone comes and goes meanwhile
    ASSERT_TRUE(runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 20000));
    runEventsFor(1000);
    w->StopBtn->click();
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
    QString problem;
    const std::vector<LogRow> rows = readLogRows(log, &problem);
    ASSERT_EQ(rows.size(), 1u) << problem.toStdString();
    const qint64 length = parseMs(rows[0].duration);
    std::printf("a tone of %d ms within a hold-up of 7 s: row %s, %s to %s, %lld ms; file %.2f s\n", kToneMs,
                qPrintable(rows[0].time), qPrintable(rows[0].start), qPrintable(rows[0].finish),
                static_cast<long long>(length), probedSeconds(wav));
    EXPECT_GT(length, kToneMs - 800);
    EXPECT_LT(length, kToneMs + 800);
    // The row's time is when the tone began (a second into the sound, the player's and the
    // server's latency aside), not when the window took the sound up again.
    const QTime began = QTime::fromString(rows[0].time.trimmed(), QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(began.isValid()) << rows[0].time.toStdString();
    EXPECT_LE(std::abs(spoken.addSecs(1).time().secsTo(began)), 2) << rows[0].time.toStdString();
}

// Formats whose buffers were never measured (16-bit stereo) or were cut mid-frame by the
// gate (MPEG Layer-3), recorded through the window from bursts with pauses between them and
// judged by ffprobe and a full decode by ffmpeg: sound in the file, no decoding errors.
struct GatedFormat {
    const char *name;
    uint16_t tag;
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;  // PCM only
    uint32_t kbps;  // MPEG Layer-3 only
};
void PrintTo(const GatedFormat &c, std::ostream *os) { *os << c.name; }

class GatedRecording : public RecordingEndToEnd, public ::testing::WithParamInterface<GatedFormat> {};

TEST_P(GatedRecording, BurstsAreKeptAndTheFileDecodesCleanly) {
    const GatedFormat &c = GetParam();
    const WaveFormat format = listedFormat(c.name, c.tag, c.rate, c.channels, c.bits, c.kbps);
    ASSERT_FALSE(HasFailure()) << "not offered";
    const QString base = f.dir.filePath(QStringLiteral("gated"));
    newRecordingIn(format, QStringLiteral("gated"));
    ASSERT_TRUE(errors().isEmpty()) << errors().toStdString();

    constexpr int kBursts = 3, kToneMs = 1500;
    const QString path = recordWhileSpeaking(bursts(kBursts, kToneMs, 1200));
    ASSERT_EQ(path, base + QStringLiteral(".wav")) << errors().toStdString();
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
    const double seconds = probedSeconds(path);
    std::printf("%s: %.2f s kept of %d bursts of %d ms\n", c.name, seconds, kBursts, kToneMs);
    EXPECT_GT(seconds, kBursts * (kToneMs / 1000.0 - 0.8)) << "the bursts are in the file";
    EXPECT_LT(seconds, kBursts * (kToneMs / 1000.0 + 1.2)) << "the pauses are not";
    EXPECT_EQ(complaints(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                     QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
                                                     QStringLiteral("stream=nb_read_frames"), path}),
              QString());
    EXPECT_EQ(complaints(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                                    QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}),
              QString());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GatedRecording,
    ::testing::Values(GatedFormat{"Pcm16Stereo22k", WaveTag::Pcm, 22050, 2, 16, 0},
                      GatedFormat{"Pcm16Stereo8k", WaveTag::Pcm, 8000, 2, 16, 0},
                      GatedFormat{"Mp3Mono8k", WaveTag::MpegLayer3, 8000, 1, 0, 32},
                      GatedFormat{"Mp3Stereo44k", WaveTag::MpegLayer3, 44100, 2, 0, 128}),
    [](const auto &info) { return std::string(info.param.name); });

// With pre-roll, the start of a transmission is in the file: the first 100 ms of a spoken
// phrase, found in the recording by their shape, with the silence before them.
TEST_F(RecordingEndToEnd, PreRollKeepsTheFirstHundredMillisecondsOfAPhrase) {
    const Pcm speechFormat{8000, 16, 1};
    const QString phrasePath = sourcePath(QStringLiteral("phrase.wav"));
    Pcm got;
    QByteArray pcm;
    if (!speechWav(phrasePath, QStringLiteral("Unit four, respond to the north gate."), speechFormat)
        || !readWav(phrasePath, &got, &pcm))
        GTEST_SKIP() << "espeak-ng or sox missing";
    const QByteArray phrase = trimmed(speechFormat, normalised(pcm, 0.8));
    ASSERT_GT(phrase.size(), 1600);
    w->PreRoll1->trigger();
    ASSERT_EQ(w->WaveIn1->PreRollMs(), 500);

    const QString path =
        recordWhileSpeaking(silence(speechFormat, 1500) + phrase + silence(speechFormat, 1500));
    ASSERT_FALSE(path.isEmpty()) << errors().toStdString();
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
    TMMWave wave;
    wave.setFileName(path);
    ASSERT_TRUE(wave.isValid());
    const std::vector<double> file = samples(Pcm{8000, 8, 1}, wave.readData(0, wave.dataSize()));
    const std::vector<double> first = samples(speechFormat, phrase.left(1600));  // 100 ms
    ASSERT_GT(file.size(), first.size());

    // Normalised correlation of the phrase's first 100 ms with the file at every offset in
    // its first second and a half.
    double best = -1;
    size_t bestAt = 0;
    double firstEnergy = 0;
    for (double v : first)
        firstEnergy += v * v;
    for (size_t at = 0; at + first.size() <= file.size() && at < 12000; ++at) {
        double dot = 0, energy = 0;
        for (size_t i = 0; i < first.size(); ++i) {
            dot += first[i] * file[at + i];
            energy += file[at + i] * file[at + i];
        }
        const double r = energy > 0 ? dot / std::sqrt(firstEnergy * energy) : 0;
        if (r > best) {
            best = r;
            bestAt = at;
        }
    }
    std::printf("the phrase's first 100 ms found %.0f ms into the file (correlation %.2f)\n", bestAt / 8.0,
                best);
    EXPECT_GT(best, 0.8) << "the start of the phrase is in the file";
    ASSERT_GT(bestAt, 80u) << "with silence before it";
    EXPECT_LT(rms(std::vector<double>(file.begin(), file.begin() + long(bestAt))), 0.05);
}

}  // namespace
