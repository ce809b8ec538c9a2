// SPDX-License-Identifier: GPL-3.0-or-later
// The hourly file change through the test sound server: a transmission spoken into the real
// microphone across the hour is split between the hour's two files without losing any of it,
// and its log row ends in the first file's log and goes on in the second's. The window's
// clock is the system's, moved to three seconds before an hour.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"
#include "support/LogRows.h"

#include "devices/PulseCaptureDevice.h"
#include "recording/Wave.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace audiorig;

// The system's clock, set forward or back by a fixed amount.
class ShiftedClock final : public Clock {
public:
    explicit ShiftedClock(const QDateTime &startAt)
        : m_shiftMs(QDateTime::currentDateTime().msecsTo(startAt)) {}
    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(m_shiftMs); }
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch() + m_shiftMs; }

private:
    qint64 m_shiftMs;
};

qint64 soxiSamples(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("soxi"), {QStringLiteral("-s"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toLongLong();
}

TEST(HourlyChangeEndToEnd, ATransmissionAcrossTheHourIsSplitWithoutLoss) {
    if (!rigAvailable())
        GTEST_SKIP() << "needs the private sound server (AUDIO test)";
    const QDate day(2026, 3, 14);
    ShiftedClock clock(QDateTime(day, QTime(10, 59, 57)));
    SystemDiskSpace disk;
    PulseCaptureDevice device;
    FormFixture f;
    f.seams.clock = &clock;
    f.seams.diskSpace = &disk;
    f.seams.captureDevice = &device;
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(f.dir.path()));

    // Six seconds of tone, starting about a second after Record: it spans 11:00:00.
    const Pcm source{8000, 16, 1};
    const int toneMs = 6000;
    const QString tonePath = f.dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeWav(tonePath, source,
                         silence(source, 800) + tone(source, 1000, toneMs, 0.6) + silence(source, 800)));

    TForm1 &w = f.make();
    w.show();
    w.CreatenewFileeveryHour1->trigger();
    w.ReadyBtn->click();
    ASSERT_TRUE(w.StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
    const QString first = w.EditRecFilename;
    std::unique_ptr<QProcess> speaker = speakAsync(tonePath);
    ASSERT_TRUE(speaker);
    ASSERT_TRUE(runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 60000));
    runEventsUntil([&] { return w.StartTime1->isActive(); }, 3000);
    runEventsUntil([] { return false; }, 500);
    // The recording never stopped; it is in the hour's new file now.
    ASSERT_TRUE(w.StopBtn->isEnabled());
    const QString second = w.EditRecFilename;
    EXPECT_EQ(QFileInfo(second).fileName(), u"14Mar2026-110001.wav");
    w.StopBtn->click();
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_TRUE(f.dialogs.notices.isEmpty()) << f.dialogs.notices.join(u'|').toStdString();

    // Both files are whole (sox reads them), and together they hold the whole tone: the gate
    // opens one buffer (250 ms) into it and closes one buffer after it.
    const qint64 before = soxiSamples(first);
    const qint64 after = soxiSamples(second);
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
    const double total = (before + after) / 8000.0;
    std::printf("tone %.3f s; recorded %.3f s before the hour and %.3f s after it, %.3f s in all\n",
                toneMs / 1000.0, before / 8000.0, after / 8000.0, total);
    EXPECT_GT(total, toneMs / 1000.0 - 0.5);
    EXPECT_LT(total, toneMs / 1000.0 + 0.6);

    // The tone is as loud in the half second around the join as on either side of it.
    TMMWave a, b;
    a.setFileName(first);
    b.setFileName(second);
    const QByteArray join = a.readData(a.dataSize() - 2000, 2000) + b.readData(0, 2000);
    const QByteArray inside = b.readData(b.dataSize() / 2 - 2000, 4000);
    const double joinLevel = toneLevel(samples(Pcm{8000, 8, 1}, join), 8000, 1000);
    const double insideLevel = toneLevel(samples(Pcm{8000, 8, 1}, inside), 8000, 1000);
    std::printf("tone level across the join %.3f, inside the second file %.3f\n", joinLevel, insideLevel);
    EXPECT_GT(joinLevel, 0.8 * insideLevel);

    // The row of the transmission ends where the first file ends and goes on from 0 in the
    // second file's log.
    QString problem;
    const auto firstRows = readLogRows(QFileInfo(first).path() + QStringLiteral("/")
                                           + QFileInfo(first).completeBaseName() + QStringLiteral(".log"),
                                       &problem);
    ASSERT_EQ(firstRows.size(), 1u) << problem.toStdString();
    EXPECT_NEAR(parseMs(firstRows[0].finish), before / 8, 1);
    const auto secondRows = readLogRows(QFileInfo(second).path() + QStringLiteral("/")
                                            + QFileInfo(second).completeBaseName() + QStringLiteral(".log"),
                                        &problem);
    ASSERT_EQ(secondRows.size(), 1u) << problem.toStdString();
    EXPECT_EQ(secondRows[0].start, u"0:00.000");
    EXPECT_EQ(secondRows[0].time.left(5), u"11:00");
    f.form.reset();
    QDir::setCurrent(oldDir);
}

}  // namespace
