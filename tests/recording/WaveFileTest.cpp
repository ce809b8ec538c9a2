// SPDX-License-Identifier: GPL-3.0-or-later
// The file component in the recording chain: gating, passing on, closing on low space or
// failure, the empty recording, the close notification.
#include "WaveTestUtil.h"
#include "recording/WaveFile.h"
#include "support/FillingDrive.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

using namespace wavetest;

namespace {

const WaveFormat kPcm8 = WaveFormat::pcm(8000, 8, 1);

class WaveFileChain : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeDiskSpace disk;
    TMMWaveFile wf{disk};
    std::vector<QByteArray> passedOn;
    std::vector<std::string> events;
    int closes = 0;

    void SetUp() override {
        wf.Output = [this](const QByteArray &b) {
            passedOn.push_back(b);
            events.push_back("output");
        };
        wf.OnClose = [this] {
            ++closes;
            events.push_back("close");
        };
    }
    QString file() const { return dir.filePath("rec.wav"); }
    void openAndStart(const WaveFormat &f = kPcm8) {
        wf.Wave().setFileName(file());
        wf.open(f);
        wf.Wave().setInfo("ISFT", "Sentrel");
        wf.Wave().setIOBufferSize(32768);
        wf.start();
    }
    // Threshold of free bytes for a buffer of `count` bytes.
    qint64 needed(qint64 count) const { return wf.Wave().ioBufferSize() + count + TMMWaveFile::kSpareBytes; }
};

QByteArray buffer(char c) { return QByteArray(2004, c); }

TEST_F(WaveFileChain, WritesOnlyEnabledBuffersJoinedAndPassesOnEveryOne) {
    openAndStart();
    EXPECT_FALSE(wf.Enabled());
    wf.BufferReady(buffer('0'));  // the gate has not opened yet
    wf.setEnabled(true);
    wf.BufferReady(buffer('a'));
    wf.setEnabled(false);
    wf.BufferReady(buffer('-'));
    wf.setEnabled(true);
    wf.BufferReady(buffer('b'));
    wf.stop();
    wf.BufferReady(buffer('s'));  // after stop: passed on, not written
    EXPECT_EQ(closes, 0);
    wf.close();

    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(wf.isOpened());
    EXPECT_EQ(passedOn, (std::vector<QByteArray>{buffer('0'), buffer('a'), buffer('-'), buffer('b'), buffer('s')}));
    TMMWave r;
    r.setFileName(file());
    EXPECT_EQ(r.readData(0, 1 << 20), buffer('a') + buffer('b'));
    EXPECT_EQ(runTool("soxi", {"-s", file()}).out, "4008");
    EXPECT_EQ(disk.lastPath, file());
}

// Sound written ahead of a buffer (a burst's pre-roll) goes into the file like a buffer but
// is not passed on again; with the gate closed, or too little room, it is not written, and
// the room check closes the recording as it does for a buffer.
TEST_F(WaveFileChain, SoundWrittenAheadJoinsTheFileOnlyWhileEnabled) {
    openAndStart();
    wf.writeAhead(buffer('x'));  // the gate is closed
    wf.setEnabled(true);
    wf.writeAhead(QByteArray(1000, 'p'));
    wf.BufferReady(buffer('a'));
    EXPECT_EQ(passedOn, std::vector<QByteArray>{buffer('a')});
    EXPECT_EQ(wf.Wave().dataSize(), 1000 + 2004);
    disk.free = needed(1000) - 1;
    wf.writeAhead(QByteArray(1000, 'q'));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(wf.isOpened());
    TMMWave r;
    r.setFileName(file());
    EXPECT_EQ(r.readData(0, 1 << 20), QByteArray(1000, 'p') + buffer('a'));
}

// The end of a burst makes the file on disk a whole WAVE file up to the burst's last byte,
// so a program that dies in the silence after it has lost nothing.
TEST_F(WaveFileChain, BurstEndPutsTheSizesOnDisk) {
    openAndStart();
    wf.setEnabled(true);
    wf.BufferReady(buffer('a'));
    wf.BufferReady(buffer('b'));
    EXPECT_EQ(QFileInfo(file()).size(), 44);  // still in the write buffer
    wf.setEnabled(false);
    const QByteArray disk = readAll(file());
    ASSERT_EQ(disk.size(), 44 + 2 * 2004);
    EXPECT_EQ(riff::getU32(disk.constData() + 4), 36u + 2 * 2004);
    EXPECT_EQ(riff::getU32(disk.constData() + 40), 2u * 2004);
    wf.setEnabled(false);  // no burst ended: nothing changes
    EXPECT_EQ(readAll(file()), disk);
    wf.close();
    EXPECT_EQ(QFileInfo(file()).size(), 72 + 2 * 2004);
}

TEST_F(WaveFileChain, EmptyRecordingIsA76ByteFileWithFourZeroBytes) {
    openAndStart();
    wf.setEnabled(true);
    wf.close();
    const QByteArray expected = riffFile(chunk("fmt ", fmtBody(kPcm8, false)) + chunk("data", QByteArray(4, '\0')) +
                                         chunk("LIST", QByteArray("INFO") + chunk("ISFT", QByteArray("Sentrel\0", 8))));
    ASSERT_EQ(expected.size(), 76);
    EXPECT_EQ(readAll(file()), expected);
    EXPECT_EQ(wf.Wave().dataSize(), 4);
    EXPECT_EQ(runTool("soxi", {"-s", file()}).out, "4");
    EXPECT_EQ(closes, 1);
}

TEST_F(WaveFileChain, MonitoringWithoutANameCreatesNothing) {
    wf.Wave().setFileName("");
    wf.open(kPcm8);
    wf.start();
    wf.setEnabled(true);
    wf.BufferReady(buffer('m'));
    EXPECT_FALSE(wf.isOpened());
    EXPECT_FALSE(wf.isStarted());
    wf.stop();
    wf.close();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(passedOn.size(), 1u);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(disk.queries, 0);
}

TEST_F(WaveFileChain, CloseNotificationThatClosesTheChainAgainRunsOnce) {
    // The window's close handling stops and closes the input, which calls back in.
    wf.OnClose = [this] {
        ++closes;
        wf.stop();
        wf.close();
    };
    openAndStart();
    wf.close();
    wf.close();
    EXPECT_EQ(closes, 1);
}

TEST_F(WaveFileChain, ReplacesAnExistingRecording) {
    {
        TMMWave old;
        old.create(file(), kPcm8);
        old.write(QByteArray(100000, 'x'));
    }
    openAndStart();
    wf.setEnabled(true);
    wf.BufferReady(buffer('n'));
    wf.close();
    EXPECT_EQ(QFileInfo(file()).size(), 72 + 2004);
}

// --- 2004 x k bytes -----------------------------------------------------------------------

class WaveFileBuffers : public WaveFileChain, public ::testing::WithParamInterface<int> {};

TEST_P(WaveFileBuffers, SizesOfAnEightBitMonoRecording) {
    const int k = GetParam();
    openAndStart();
    wf.setEnabled(true);
    QByteArray audio;
    for (int i = 0; i < k; ++i) {
        const QByteArray b = tone(kPcm8, 2004, 300 + 100 * i);
        audio += b;
        wf.BufferReady(b);
    }
    wf.close();
    const QByteArray bytes = readAll(file());
    EXPECT_EQ(bytes.size(), 72 + 2004 * k);
    EXPECT_EQ(riff::getU32(bytes.constData() + 4), uint32_t(64 + 2004 * k));
    EXPECT_EQ(riff::getU32(bytes.constData() + 40), uint32_t(2004 * k));
    EXPECT_EQ(bytes.mid(44, 2004 * k), audio);
    EXPECT_EQ(runTool("soxi", {"-s", file()}).out, QString::number(2004 * k));
    EXPECT_EQ(ffprobeField(file(), "duration_ts"), QString::number(2004 * k));
}

INSTANTIATE_TEST_SUITE_P(K, WaveFileBuffers, ::testing::Values(1, 2, 17, 40));

// --- Free space -------------------------------------------------------------------------

struct SpaceCase {
    const char *name;
    qint64 freeOffset;  // free space relative to the threshold; kUnreadable: cannot be read
    bool written;
};

constexpr qint64 kUnreadable = std::numeric_limits<qint64>::min();

void PrintTo(const SpaceCase &c, std::ostream *os) { *os << c.name; }

class WaveFileSpace : public WaveFileChain, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(WaveFileSpace, ClosesFinishedBeforeTheDiskFills) {
    const SpaceCase &c = GetParam();
    openAndStart();
    wf.setEnabled(true);
    for (int i = 0; i < 3; ++i)
        wf.BufferReady(buffer('a' + i));
    disk.free = c.freeOffset == kUnreadable ? -1 : needed(2004) + c.freeOffset;
    events.clear();
    wf.BufferReady(buffer('z'));

    if (c.written) {
        EXPECT_TRUE(wf.isOpened());
        EXPECT_EQ(events, (std::vector<std::string>{"output"}));
        EXPECT_EQ(wf.Wave().dataSize(), 4 * 2004);
        return;
    }
    // Closed at once, inside the buffer's call, then the buffer still goes on.
    EXPECT_EQ(events, (std::vector<std::string>{"close", "output"}));
    EXPECT_FALSE(wf.isOpened());
    EXPECT_FALSE(wf.isStarted());
    wf.BufferReady(buffer('y'));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(passedOn.size(), 5u);
    // Finished and playable, holding the three buffers written before.
    EXPECT_EQ(QFileInfo(file()).size(), 72 + 3 * 2004);
    EXPECT_EQ(runTool("soxi", {"-s", file()}).out, "6012");
    EXPECT_EQ(ffprobeField(file(), "duration_ts"), "6012");
    TMMWave r;
    r.setFileName(file());
    EXPECT_EQ(r.readData(0, 1 << 20), buffer('a') + buffer('b') + buffer('c'));
}

INSTANTIATE_TEST_SUITE_P(Table, WaveFileSpace,
                         ::testing::Values(SpaceCase{"exactly_enough", 0, true},
                                           SpaceCase{"plenty", qint64(1) << 30, true},
                                           SpaceCase{"one_byte_short", -1, false},
                                           SpaceCase{"none_left", -(32768 + 2004 + 10240), false},
                                           SpaceCase{"unreadable", kUnreadable, false}));

TEST_F(WaveFileChain, ThresholdFollowsTheWriteBufferSize) {
    openAndStart();
    wf.Wave().setIOBufferSize(8192);
    wf.setEnabled(true);
    disk.free = 8192 + 2004 + TMMWaveFile::kSpareBytes;
    wf.BufferReady(buffer('a'));
    EXPECT_TRUE(wf.isOpened());
    wf.Wave().setIOBufferSize(32768);
    wf.BufferReady(buffer('b'));
    EXPECT_FALSE(wf.isOpened());
    EXPECT_EQ(wf.Wave().dataSize(), 2004);
}

TEST_F(WaveFileChain, FailedWriteClosesAndKeepsWhatReachedTheDisk) {
    std::size_t beforeClose = 0;
    {
        FileSizeLimit limit(44 + 50000);
        ASSERT_TRUE(limit.ok());
        openAndStart();
        wf.setEnabled(true);
        for (int i = 0; i < 60 && wf.isOpened(); ++i)
            wf.BufferReady(tone(kPcm8, 2004, 200 + i));
        beforeClose = passedOn.size();
    }
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(wf.isOpened());
    EXPECT_LT(beforeClose, 60u);
    const QByteArray bytes = readAll(file());
    EXPECT_EQ(riff::getU32(bytes.constData() + 40), 50000u);
    EXPECT_EQ(riff::getU32(bytes.constData() + 4), uint32_t(bytes.size() - 8));
    EXPECT_EQ(runTool("soxi", {"-s", file()}).out, "50000");
}

// --- Free space read again only now and then (sentrel-vox's gate) ------------------------

struct ReuseCase {
    const char *name;
    std::chrono::milliseconds reuse;
};

void PrintTo(const ReuseCase &c, std::ostream *os) { *os << c.name; }

class WaveFileReuse : public ::testing::TestWithParam<ReuseCase> {
protected:
    QTemporaryDir dir;
    FillingDrive disk;
    TMMWaveFile wf{disk};
    int closes = 0;

    void openAndStart() {
        wf.OnClose = [this] { ++closes; };
        wf.FreeSpaceReuse = GetParam().reuse;
        wf.Wave().setFileName(dir.filePath("rec.wav"));
        wf.open(kPcm8);
        wf.Wave().setIOBufferSize(32768);
        wf.start();
        wf.setEnabled(true);
    }
};

// Whether the free space is read before every buffer or now and then, the recording closes
// at the same buffer when the drive fills: a reading is only used again far from a full drive.
TEST_P(WaveFileReuse, FillsTheDriveToTheSameBuffer) {
    disk.capacity = TMMWaveFile::kReuseMargin + (qint64(4) << 20);
    openAndStart();
    const qint64 header = QFileInfo(dir.filePath("rec.wav")).size();
    const QByteArray chunk(65536, 'a');
    int written = 0;
    while (wf.isOpened() && written < 1000) {
        wf.BufferReady(chunk);
        ++written;
    }
    ASSERT_FALSE(wf.isOpened());
    EXPECT_EQ(wf.closeCause(), TMMWaveFile::CloseCause::NoRoom);
    EXPECT_EQ(closes, 1);
    // Each buffer written found capacity - header - data so far >= 32768 + 65536 + 10240.
    const qint64 room = disk.capacity - header - (32768 + 65536 + TMMWaveFile::kSpareBytes);
    EXPECT_EQ(wf.Wave().dataSize(), (room / 65536 + 1) * 65536);
    if (GetParam().reuse.count() == 0) {
        EXPECT_EQ(disk.reads, written);
    } else if (GetParam().reuse == std::chrono::hours(1)) {
        // Once at first, then for each buffer within the margin of the end.
        EXPECT_LE(disk.reads, 1 + int(TMMWaveFile::kReuseMargin / 65536) + 2);
        EXPECT_GT(written, int(TMMWaveFile::kReuseMargin / 65536) + 32);
    }
}

// Space another program takes goes unseen only until the reading is older than the time given.
TEST_P(WaveFileReuse, SpaceTakenByAnotherProgramIsSeenWhenTheReadingIsOld) {
    disk.capacity = qint64(1) << 40;
    openAndStart();
    wf.BufferReady(buffer('a'));
    disk.takenByOthers = disk.capacity - 1000;  // the drive is full now
    const auto reuse = GetParam().reuse;
    if (reuse.count() > 0 && reuse < std::chrono::hours(1))
        std::this_thread::sleep_for(reuse + std::chrono::milliseconds(2));
    wf.BufferReady(buffer('b'));
    const bool seen = reuse < std::chrono::hours(1);
    EXPECT_EQ(wf.isOpened(), !seen);
    EXPECT_EQ(wf.Wave().dataSize(), seen ? 2004 : 2 * 2004);
}

INSTANTIATE_TEST_SUITE_P(Table, WaveFileReuse,
                         ::testing::Values(ReuseCase{"every_buffer", std::chrono::milliseconds(0)},
                                           ReuseCase{"one_millisecond", std::chrono::milliseconds(1)},
                                           ReuseCase{"an_hour", std::chrono::hours(1)}));

}  // namespace
