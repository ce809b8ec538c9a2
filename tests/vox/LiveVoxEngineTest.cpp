// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder without a window (LiveVox) on a capture device the test feeds and a clock it
// moves: the file changes at the hour with the burst's row ended in the old log and begun in
// the new one, and sound handed over late, all at once, gives the row the sound had; named in
// UTC, the files change at the UTC hour and the log says its times are UTC; with limits, the
// folder is kept within them when a recording starts, its own files and foreign ones kept.
#include "support/CaptureBuffers.h"
#include "support/FakeCaptureDevice.h"
#include "support/LogRows.h"

#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "vox/LiveVox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ctime>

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

// Sets the process's time zone for the lifetime of the object.
class TimeZone {
public:
    explicit TimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

class LiveVoxEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        options.folder = dir.path();
        configure();
        vox = std::make_unique<LiveVox>(options, device, disk, clock, codecs);
        vox->onBurst = [this](const LiveBurst &b) { bursts.push_back(b); };
        vox->start();
    }
    // Before the recorder is made: options, the clock, files in the folder.
    virtual void configure() {}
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

// Files named in UTC in a zone half an hour off the UTC hours (5:30 ahead).
class LiveVoxUtcTest : public LiveVoxEngineTest {
protected:
    void configure() override {
        options.names = {true, true};
        clock.current = QDateTime(QDate(2026, 3, 14), QTime(9, 59, 50), Qt::UTC).toLocalTime();
    }
    TimeZone zone{"XST-5:30"};
};

TEST_F(LiveVoxUtcTest, TheFileChangesAtTheUtcHourAndTheLogIsInUtc) {
    ASSERT_EQ(clock.current.time(), QTime(15, 29, 50));  // the zone is in force
    const QString first = vox->fileName();
    EXPECT_TRUE(first.endsWith(QStringLiteral("/2026-03-14_095950Z.wav"))) << first.toStdString();
    arrive(quiet(), 4);
    arrive(loud(), 40);  // across 10:00:00 UTC, 15:30:00 here
    const QString second = vox->fileName();
    EXPECT_TRUE(second.endsWith(QStringLiteral("/2026-03-14_100000Z.wav"))) << second.toStdString();
    arrive(quiet(), 8);
    vox->stop();
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[1].began.timeSpec(), Qt::UTC);
    for (const QString &wav : {first, second}) {
        SCOPED_TRACE(wav.toStdString());
        QFile log(QDir(dir.path()).filePath(QFileInfo(wav).completeBaseName() + QStringLiteral(".log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QLatin1String(kLogHeader) + QLatin1String(kUtcHeaderNote));
        LogRow row;
        ASSERT_TRUE(parseRow(lines[2], &row)) << lines[2].toStdString();
        // The rows' times are UTC times, not the zone's.
        EXPECT_EQ(row.time.trimmed(), wav == first ? QStringLiteral("09:59:51") : QStringLiteral("10:00:00"));
    }
}

// Named in local time in the same zone, the UTC hour changes nothing: the file goes on.
TEST_F(LiveVoxUtcTest, InLocalTimeTheUtcHourIsNotAnHour) {
    vox.reset();
    options.names = {false, false};
    vox = std::make_unique<LiveVox>(options, device, disk, clock, codecs);
    vox->start();
    const QString first = vox->fileName();
    EXPECT_TRUE(first.endsWith(QStringLiteral("/14Mar2026-152950.wav"))) << first.toStdString();
    arrive(loud(), 60);
    EXPECT_EQ(vox->fileName(), first);
}

// Recordings of ours, a foreign file and a link to it, all older than the limit's days.
class LiveVoxKeepTest : public LiveVoxEngineTest {
protected:
    void configure() override {
        options.keep.maxAgeDays = 2;
        const QDateTime now = clock.current;
        put(QStringLiteral("10Mar2026-080000.wav"), now.addDays(-4));
        put(QStringLiteral("10Mar2026-080000.log"), now.addDays(-4));
        put(QStringLiteral("notes.txt"), now.addDays(-4));
        ASSERT_TRUE(QFile::link(QDir(dir.path()).filePath(QStringLiteral("notes.txt")),
                                QDir(dir.path()).filePath(QStringLiteral("2026-03-10_080000.wav"))));
        // Two days old a few seconds after the start: it goes at the hour's new file.
        put(QStringLiteral("2026-03-12_095955Z.wav"), now.addDays(-2).addSecs(5));
    }
    void put(const QString &name, const QDateTime &modified) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(1000, 'x')), 1000);
        ASSERT_TRUE(f.flush());  // written before its time is set
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    bool exists(const QString &name) const { return QFileInfo::exists(QDir(dir.path()).filePath(name)); }
    QStringList retentionLog() const {
        QFile f(QDir(dir.path()).filePath(kRetentionLogName));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

TEST_F(LiveVoxKeepTest, OldRecordingsOfOursGoWhenARecordingStarts) {
    const QString first = vox->fileName();
    // At the start: the old recording with its log; not the foreign file, not the link.
    EXPECT_FALSE(exists(QStringLiteral("10Mar2026-080000.wav")));
    EXPECT_FALSE(exists(QStringLiteral("10Mar2026-080000.log")));
    EXPECT_TRUE(exists(QStringLiteral("notes.txt")));
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("2026-03-10_080000.wav"))).isSymLink());
    EXPECT_TRUE(exists(QStringLiteral("2026-03-12_095955Z.wav")));
    EXPECT_EQ(retentionLog().size(), 2) << retentionLog().join(u'|').toStdString();
    // The hour's new file: the one that has aged past the limit since goes too.
    arrive(quiet(), 48);
    ASSERT_NE(vox->fileName(), first);
    EXPECT_FALSE(exists(QStringLiteral("2026-03-12_095955Z.wav")));
    EXPECT_TRUE(QFileInfo::exists(first));
    const QStringList lines = retentionLog();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].contains(QStringLiteral(",2026-03-12_095955Z.wav,1000,older than 2 days")))
        << lines[2].toStdString();
}

// A size limit smaller than one recording never takes the recording in progress.
TEST_F(LiveVoxKeepTest, TheRecordingInProgressIsNeverRemoved) {
    vox.reset();
    options.keep = {1, 0};
    vox = std::make_unique<LiveVox>(options, device, disk, clock, codecs);
    vox->start();
    arrive(loud(), 20);
    const QString wav = vox->fileName();
    EXPECT_TRUE(QFileInfo::exists(wav));
    // Everything else of ours went, at the start.
    EXPECT_FALSE(exists(QStringLiteral("2026-03-12_095955Z.wav")));
    EXPECT_TRUE(exists(QStringLiteral("notes.txt")));
    vox->stop();
    EXPECT_GT(QFileInfo(wav).size(), 44);
}

}  // namespace
