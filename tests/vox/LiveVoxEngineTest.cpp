// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder without a window (LiveVox) on a capture device the test feeds and a clock it
// moves: the file changes at the hour with the burst's row ended in the old log and begun in
// the new one, and sound handed over late, all at once, gives the row the sound had.
#include "support/CaptureBuffers.h"
#include "support/FakeCaptureDevice.h"
#include "support/LogRows.h"

#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "vox/LiveVox.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using capturebuffers::loud;
using capturebuffers::quiet;

class TestClock final : public Clock {
public:
    QDateTime current{QDate(2026, 3, 14), QTime(9, 59, 50)};
    QDateTime now() const override { return current; }
};

// PCM recordings need no codec.
class NoCodecs final : public VoxCodecs {
public:
    std::optional<WaveFormat> formatFromText(const QString &, QString *) override { return std::nullopt; }
    QStringList formatList() override { return {}; }
    std::unique_ptr<StreamEncoder> encoder(const WaveFormat &) override {
        throw AppError(QStringLiteral("no codecs"));
    }
    std::unique_ptr<VoxInput> openInput(const QString &, const PcmFormat &) override {
        throw AppError(QStringLiteral("no codecs"));
    }
};

class LiveVoxEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        options.folder = dir.path();
        vox = std::make_unique<LiveVox>(options, device, disk, clock, codecs);
        vox->onBurst = [this](const LiveBurst &b) { bursts.push_back(b); };
        vox->start();
    }
    // Buffers arriving as they are captured: the clock moves on by one buffer each time.
    void arrive(const QByteArray &b, int count) {
        for (int i = 0; i < count; ++i) {
            clock.current = clock.current.addMSecs(250);
            device.deliver(b);
        }
    }
    std::vector<LogRow> rowsOf(const QString &wav) {
        QString problem;
        std::vector<LogRow> rows = readLogRows(
            QDir(dir.path()).filePath(QFileInfo(wav).completeBaseName() + QStringLiteral(".log")), &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        return rows;
    }

    QTemporaryDir dir;
    LiveVoxOptions options;
    FakeCaptureDevice device;
    SystemDiskSpace disk;
    TestClock clock;
    NoCodecs codecs;
    std::unique_ptr<LiveVox> vox;
    std::vector<LiveBurst> bursts;
};

TEST_F(LiveVoxEngineTest, TheHourStartsANewFileAndTheBurstGoesOnInIt) {
    const QString first = vox->fileName();
    EXPECT_TRUE(first.endsWith(QStringLiteral("14Mar2026-095950.wav"))) << first.toStdString();
    arrive(quiet(), 4);
    arrive(loud(), 40);  // 10 s of a transmission, across 10:00:00
    const QString second = vox->fileName();
    EXPECT_TRUE(second.endsWith(QStringLiteral("14Mar2026-100000.wav"))) << second.toStdString();
    arrive(quiet(), 8);
    vox->stop();
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0].file, first);
    EXPECT_EQ(bursts[1].file, second);
    const std::vector<LogRow> before = rowsOf(first);
    const std::vector<LogRow> after = rowsOf(second);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].start.trimmed(), QStringLiteral("0:00.000"));
    EXPECT_EQ(after[0].time.trimmed(), QStringLiteral("10:00:00"));
    // The two rows together are the transmission.
    EXPECT_NEAR(parseMs(before[0].duration) + parseMs(after[0].duration), 10000, 600);
}

TEST_F(LiveVoxEngineTest, SoundHandedOverLateGivesTheRowTheSoundHad) {
    arrive(quiet(), 4);
    // Held up: 16 s pass, then 4 s of a transmission and 12 s of quiet arrive at once.
    QByteArray backlog;
    for (int i = 0; i < 16; ++i)
        backlog += loud();
    for (int i = 0; i < 48; ++i)
        backlog += quiet();
    clock.current = clock.current.addMSecs(backlog.size() / 8);
    device.deliver(backlog);
    arrive(quiet(), 4);
    vox->stop();
    ASSERT_EQ(bursts.size(), 1u);
    const std::vector<LogRow> rows = rowsOf(bursts[0].file);
    ASSERT_EQ(rows.size(), 1u);
    // It began a second into the recording, when the sound did, and lasted four seconds.
    EXPECT_EQ(rows[0].time.trimmed(), QStringLiteral("09:59:51"));
    EXPECT_NEAR(parseMs(rows[0].duration), 4000, 300) << rows[0].duration.toStdString();
}

}  // namespace
