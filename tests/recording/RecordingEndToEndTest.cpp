// The recorder as a user runs it: the real window with the real capture device and clock,
// speech with long pauses played into the rig's microphone. The recording keeps the phrases
// and leaves the pauses out; monitoring moves the level bar and writes nothing.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"

#include "platform/QtCaptureDevice.h"
#include "recording/Wave.h"
#include "widgets/TMMLevel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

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
    // Sound sources go to a folder of their own, apart from the recordings.
    QString sourcePath(const QString &name) const {
        QDir(f.dir.path()).mkpath(QStringLiteral("sources"));
        return f.dir.filePath(QStringLiteral("sources/") + name);
    }
    QStringList wavFiles() const { return QDir(f.dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files); }

    SystemClock clock;
    SystemDiskSpace disk;
    QtCaptureDevice device;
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

}  // namespace
