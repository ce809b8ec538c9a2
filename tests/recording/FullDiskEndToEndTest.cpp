// SPDX-License-Identifier: GPL-3.0-or-later
// A real disk filling up under a real recording: the recording goes to a small tmpfs while a
// tone is spoken into the test sound server's microphone; when the disk is full the recording
// is closed, playable, and the user is told in the non-modal box and in the log.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"
#include "support/SmallDrive.h"

#include "devices/PulseCaptureDevice.h"
#include "recording/Wave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace audiorig;

TEST(FullDiskEndToEnd, ARealDiskFillingUpEndsTheRecordingAndSaysSo) {
    if (!rigAvailable())
        GTEST_SKIP() << "needs the private sound server (AUDIO test)";
    FormFixture f;
    const QString disk = f.dir.filePath(QStringLiteral("disk"));
    const SmallDrive drive(disk, "1m");
    if (!drive.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    SystemClock clock;
    SystemDiskSpace space;
    PulseCaptureDevice device;
    f.seams.clock = &clock;
    f.seams.diskSpace = &space;
    f.seams.captureDevice = &device;
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(disk));

    // 16 bits at 44.1 kHz: about 88 kB a second fills the megabyte in seconds.
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nSample Rate=44100\nBit Rate=b16Bit\n"));
    const QString tonePath = f.dir.filePath(QStringLiteral("tone.wav"));
    const Pcm source{44100, 16, 1};
    ASSERT_TRUE(writeWav(tonePath, source, tone(source, 1000, 30000, 0.6)));
    TForm1 &w = f.make();
    w.show();
    w.ReadyBtn->click();
    ASSERT_TRUE(w.StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
    const QString path = w.EditRecFilename;
    std::unique_ptr<QProcess> speaker = speakAsync(tonePath);
    ASSERT_TRUE(speaker);
    const bool closed = runEventsUntil([&] { return !w.StopBtn->isEnabled(); }, 40000);
    speaker->kill();
    speaker->waitForFinished(5000);
    ASSERT_TRUE(closed) << "the disk never filled";
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    ASSERT_EQ(f.dialogs.notices.size(), 1);
    EXPECT_TRUE(f.dialogs.notices[0].startsWith(u"The disk is full: the recording "))
        << f.dialogs.notices[0].toStdString();
    TMMWave wave;
    wave.setFileName(path);
    ASSERT_TRUE(wave.isValid());
    std::printf("%lld bytes of sound kept on a 1 MB disk, %lld bytes left free\n",
                static_cast<long long>(wave.dataSize()), static_cast<long long>(space.freeBytes(disk)));
    EXPECT_GT(wave.dataSize(), 500000);
    QProcess soxi;
    soxi.start(QStringLiteral("soxi"), {QStringLiteral("-s"), path});
    ASSERT_TRUE(soxi.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(soxi.readAllStandardOutput()).trimmed(),
              QString::number(wave.dataSize() / 2));
    // The log has the finished row and the notice after it.
    QFile log(QFileInfo(path).path() + QStringLiteral("/") + QFileInfo(path).completeBaseName()
              + QStringLiteral(".log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.endsWith("\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Activity: The disk is full")) << text.toStdString();
    f.form.reset();
    QDir::setCurrent(oldDir);
}

}  // namespace
