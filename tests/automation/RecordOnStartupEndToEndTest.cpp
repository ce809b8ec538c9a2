// SPDX-License-Identifier: GPL-3.0-or-later
// Record on start-up through the test sound server: with the switch stored as "1", the
// window is recording from the real microphone before it is shown, and spoken phrases played
// into the microphone afterwards land in that recording, one log row each.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"

#include "log/ActivityLog.h"
#include "devices/PulseCaptureDevice.h"
#include "recording/Wave.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <random>
#include <gtest/gtest.h>

namespace {

using namespace audiorig;

QString runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("failed");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(RecordOnStartupEndToEnd, StoredSwitchRecordsSpeechFromBeforeTheWindowShows) {
    if (!rigAvailable())
        GTEST_SKIP() << "needs the private sound server (AUDIO test)";
    SystemClock clock;
    SystemDiskSpace disk;
    PulseCaptureDevice device;
    FormFixture f;
    f.seams.clock = &clock;
    f.seams.diskSpace = &disk;
    f.seams.captureDevice = &device;
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(f.dir.path()));

    // Three spoken transmissions with pauses between them.
    const QStringList texts{QStringLiteral("Base, this is mobile two."),
                            QStringLiteral("Roger, proceed to the north gate."),
                            QStringLiteral("Copy, out.")};
    const Pcm source{8000, 16, 1};
    QByteArray programme = silence(source, 1000);
    std::mt19937 noise(11);
    std::uniform_real_distribution<double> hiss(-0.2, 0.2);
    double spoken = 0;  // seconds
    QDir(f.dir.path()).mkpath(QStringLiteral("sources"));
    for (int i = 0; i < texts.size(); ++i) {
        const QString path = f.dir.filePath(QStringLiteral("sources/phrase%1.wav").arg(i));
        Pcm got;
        QByteArray pcm;
        if (!speechWav(path, texts[i], source) || !readWav(path, &got, &pcm))
            GTEST_SKIP() << "espeak-ng or sox missing";
        // As a scanner passes it on: the voice over the channel's hiss, which holds the
        // level above the trigger between words until the carrier drops.
        std::vector<double> x = samples(source, pcm);
        double peak = 1e-9;
        for (double v : x)
            peak = std::max(peak, std::abs(v));
        QByteArray phrase(qsizetype(x.size()) * 2, '\0');
        auto *d = reinterpret_cast<qint16 *>(phrase.data());
        for (size_t k = 0; k < x.size(); ++k)
            d[k] = qint16(std::lround((x[k] * 0.6 / peak + hiss(noise)) * 32767.0));
        spoken += x.size() / 8000.0;
        programme += phrase + silence(source, 3000);
    }
    const QString programmePath = f.dir.filePath(QStringLiteral("sources/programme.wav"));
    ASSERT_TRUE(writeWav(programmePath, source, programme));

    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nROS=1\n"));
    TForm1 &w = f.make();
    // Recording from the real input, and the window not yet shown.
    ASSERT_TRUE(w.StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(device.isOpen());
    EXPECT_EQ(w.StatusPanel(1), u"Mode: OTR");
    EXPECT_EQ(w.StatusPanel(3), u"Record On Startup: Enabled");
    const QString wavPath = w.EditRecFilename;
    EXPECT_TRUE(QFileInfo::exists(wavPath));
    EXPECT_EQ(QFileInfo(wavPath).fileName(), w.Datelbl + w.Timelbl + QStringLiteral(".wav"));
    const QString logPath = QDir(f.dir.path()).absoluteFilePath(w.Logfilename);
    w.show();

    runEventsUntil([] { return false; }, 500);
    std::unique_ptr<QProcess> speaker = speakAsync(programmePath);
    ASSERT_TRUE(speaker);
    ASSERT_TRUE(runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 60000));
    runEventsUntil([&] { return w.StartTime1->isActive(); }, 3000);
    runEventsUntil([] { return false; }, 500);
    w.StopBtn->click();
    EXPECT_FALSE(w.StopBtn->isEnabled());
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();

    TMMWave wave;
    wave.setFileName(wavPath);
    ASSERT_TRUE(wave.isValid());
    // About as long as the three phrases: the pauses are left out.
    const std::vector<double> recorded = samples(Pcm{8000, 8, 1}, wave.readData(0, wave.dataSize()));
    const double seconds = recorded.size() / 8000.0;
    std::printf("spoken %.2f s, recorded %.2f s\n", spoken, seconds);
    EXPECT_GT(seconds, 0.6 * spoken);
    EXPECT_LT(seconds, spoken + 3.0);
    EXPECT_GT(rms(recorded), 0.02);
    EXPECT_EQ(runTool(QStringLiteral("soxi"), {QStringLiteral("-s"), wavPath}), QString::number(wave.dataSize()));
    EXPECT_EQ(runTool(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                       QStringLiteral("a:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=duration_ts"),
                       QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), wavPath}),
              QString::number(wave.dataSize()));

    // One row for each transmission.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << logPath.toStdString();
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QString::fromLatin1(kLogHeader));
    EXPECT_EQ(lines.size() - 1, texts.size()) << lines.join(u'\n').toStdString();
    f.form.reset();
    QDir::setCurrent(oldDir);
}

}  // namespace
