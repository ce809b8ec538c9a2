// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LockedFolder.h"
#include "log/ActivityLog.h"

#include "log/LogReading.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray kHeader54 = "Date,       Time,      Start,     Finish,     Duration\r\n\r\n";
const QByteArray kHeader61 = "Date,         Time,        Start,       Finish,      Duration\r\n\r\n";

QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// One recording's log as the window drives it: bursts given as recorded offsets.
class ActivityLogTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    BurstStartResult start(qint32 ms, const char *date = "20/11/2002",
                           const char *time = "14:05:33") {
        return log.BurstStart(QString::fromLatin1(date), QString::fromLatin1(time),
                              FormatMs(ms), ms);
    }
    BurstEndResult end(qint32 ms) {
        BurstEndResult r = log.BurstEnd(FormatMs(ms), ms, logWinCount);
        if (r.reloaded)
            logWinCount = int(r.items.size());
        return r;
    }
    static QString FormatMs(qint32 ms);

    QTemporaryDir dir;
    ActivityLog log;
    int logWinCount = 0;  // what LogWin holds, reloaded after every completed row
};

QString ActivityLogTest::FormatMs(qint32 ms) {
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000)
        .arg((ms % 60000) / 1000, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
}  // namespace

TEST(LogHeaders, TheTwoFormsDifferOnlyInTheirBlanks) {
    EXPECT_EQ(QByteArray(kLogHeader).size(), 54);
    EXPECT_EQ(QByteArray(kOverwriteLogHeader).size(), 61);
    EXPECT_EQ(QByteArray(kLogHeader).replace(' ', ""), QByteArray(kOverwriteLogHeader).replace(' ', ""));
}

TEST_F(ActivityLogTest, NoLogBeforeTheFirstBurstThenHeaderEmptyLineAndOneRow) {
    log.LogPath = path("05Mar2004-153012");
    EXPECT_FALSE(QFile::exists(path("05Mar2004-153012.log")));

    const BurstStartResult s = start(5120);
    EXPECT_TRUE(s.error.isEmpty());
    EXPECT_TRUE(s.enableShowLog);
    EXPECT_FALSE(s.stampWritten);
    EXPECT_EQ(log.LogPath, path("05Mar2004-153012.log"));
    // Between the two halves the row stops after the start's comma and two blanks.
    EXPECT_EQ(contents(log.LogPath), kHeader54 + "20/11/2002, 14:05:33,  0:05.120,  ");

    const BurstEndResult e = end(9300);
    EXPECT_TRUE(e.error.isEmpty());
    EXPECT_EQ(contents(log.LogPath),
              kHeader54 + "20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180\r\n");
    EXPECT_TRUE(e.reloaded);
    EXPECT_EQ(e.items.toStringList(), QStringList{"20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180"});
    EXPECT_EQ(e.selected, 0);
    EXPECT_EQ(log.BurstStartMs, 5120);
    EXPECT_EQ(log.BurstEndMs, 9300);
}

TEST_F(ActivityLogTest, StampIsWrittenBeforeTheNextRowAndSelectedAfterReload) {
    log.LogPath = path("rec");
    start(1000);
    end(2000);

    EXPECT_TRUE(log.StampBtnClick(QStringLiteral("Net control, check-in, \"quoted\"")));
    EXPECT_EQ(log.PendingStamp, QStringLiteral("Net control, check-in, \"quoted\""));
    const BurstStartResult s = start(2000, "20/11/2002", "14:06:00");
    EXPECT_TRUE(s.stampWritten);
    EXPECT_TRUE(log.PendingStamp.isEmpty());
    const BurstEndResult e = end(4500);

    EXPECT_EQ(contents(path("rec.log")), kHeader54 +
                                             "20/11/2002, 14:05:33,  0:01.000,  0:02.000,   0:01.000\r\n"
                                             "Activity: Net control, check-in, \"quoted\"\r\n"
                                             "20/11/2002, 14:06:00,  0:02.000,  0:04.500,   0:02.500\r\n");
    ASSERT_EQ(e.items.size(), 3);
    EXPECT_EQ(e.selected, 1);  // the burst's first line: its stamp
    EXPECT_EQ(e.items[1], QStringLiteral("Activity: Net control, check-in, \"quoted\""));

    // The next burst has no stamp: nothing between the rows, its row is selected.
    start(4500);
    EXPECT_FALSE(log.BurstEnd(QStringLiteral("0:05.000"), 5000, 3).items.isEmpty());
    EXPECT_EQ(log.LogRowsBefore, 3);
}

// A notice given before the recording's first burst waits for that burst and follows its
// stamp; one left waiting when the recording changes does not reach the next recording's log.
TEST_F(ActivityLogTest, NoticeWaitsForItsOwnLogsNextRowAfterTheStamp) {
    log.LogPath = path("first");
    log.AddNotice(QStringLiteral("lost 1"));
    EXPECT_FALSE(QFile::exists(path("first.log")));
    log.StampBtnClick(QStringLiteral("net"));
    start(1000);
    end(2000);
    EXPECT_EQ(contents(path("first.log")), kHeader54 +
                                               "Activity: net\r\n"
                                               "Activity: lost 1\r\n"
                                               "20/11/2002, 14:05:33,  0:01.000,  0:02.000,   0:01.000\r\n");
    start(3000);
    log.AddNotice(QStringLiteral("lost 2"));  // the row is half written: it waits
    log.LogPath = path("second");
    start(500);
    end(700);
    EXPECT_EQ(contents(path("second.log")), kHeader54 + "20/11/2002, 14:05:33,  0:00.500,  0:00.700,   0:00.200\r\n");
}

TEST_F(ActivityLogTest, EmptyStampChangesNothing) {
    log.PendingStamp = QStringLiteral("kept");
    EXPECT_FALSE(log.StampBtnClick(QString()));
    EXPECT_EQ(log.PendingStamp, QStringLiteral("kept"));

    ActivityLog fresh;
    fresh.LogPath = path("rec");
    EXPECT_FALSE(fresh.StampBtnClick(QString()));
    fresh.BurstStart("d", "t", "0:01.000", 1000);
    EXPECT_EQ(contents(path("rec.log")), kHeader54 + "d, t,  0:01.000,  ");
}

TEST_F(ActivityLogTest, StampSurvivesIntoTheNextRecording) {
    log.LogPath = path("first");
    log.StampBtnClick(QStringLiteral("after close"));
    log.LogPath = path("second");  // a new recording, nothing logged in the first
    start(0, "d", "t");
    EXPECT_FALSE(QFile::exists(path("first.log")));
    EXPECT_EQ(contents(path("second.log")), kHeader54 + "Activity: after close\r\nd, t,  0:00.000,  ");
}

TEST_F(ActivityLogTest, StampIsWrittenInTheSingleByteEncoding) {
    log.LogPath = path("rec");
    log.StampBtnClick(QString::fromUtf8("Café – €5 ✓"));
    start(0, "d", "t");
    EXPECT_EQ(contents(path("rec.log")), kHeader54 + "Activity: Caf\xE9 \x96 \x80"
                                                     "5 ?\r\nd, t,  0:00.000,  ");
    EXPECT_EQ(LogWindowItems(path("rec.log")).first(), QString::fromUtf8("Activity: Café – €5 ?"));
}

TEST_F(ActivityLogTest, RecordingClosedMidBurstLeavesTheIncompleteRow) {
    log.LogPath = path("rec");
    start(1000);
    end(2000);
    start(3000);
    // Close: no burst end. The next recording's log is a new file.
    log.LogPath = path("next");
    EXPECT_EQ(contents(path("rec.log")), kHeader54 +
                                             "20/11/2002, 14:05:33,  0:01.000,  0:02.000,   0:01.000\r\n"
                                             "20/11/2002, 14:05:33,  0:03.000,  ");
    EXPECT_EQ(LogWindowItems(path("rec.log")).last(), QStringLiteral("20/11/2002, 14:05:33,  0:03.000,  "));
}

struct DurationCase {
    qint32 startMs, endMs;
    const char *startText, *finishText, *duration;
    friend void PrintTo(const DurationCase &c, std::ostream *os) {
        *os << c.startMs << " to " << c.endMs << " ms";
    }
};

class DurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(DurationTest, DurationIsFinishMinusStart) {
    QTemporaryDir dir;
    ActivityLog log;
    log.LogPath = dir.filePath("rec");
    const DurationCase &c = GetParam();
    log.BurstStart("d", "t", QString::fromLatin1(c.startText), c.startMs);
    log.BurstEnd(QString::fromLatin1(c.finishText), c.endMs, 0);
    EXPECT_EQ(log.BurstDurationText.toStdString(), c.duration);
    EXPECT_EQ(contents(log.LogPath), kHeader54 + "d, t,  " + c.startText + ",  " + c.finishText +
                                         ",   " + c.duration + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DurationTest,
    ::testing::Values(DurationCase{5120, 9300, "0:05.120", "0:09.300", "0:04.180"},
                      DurationCase{3599000, 3601500, "59:59.000", "1:00:01.500", "0:02.500"},
                      DurationCase{0, 0, "0:00.000", "0:00.000", "0:00.000"},
                      DurationCase{1000, 3601000, "0:01.000", "1:00:01.000", "1:00:00.000"},
                      DurationCase{0, 2147483647, "0:00.000", "24:20:31:23.647", "24:20:31:23.647"}));

TEST_F(ActivityLogTest, TimeTextsAreCutTo20Characters) {
    log.LogPath = path("rec");
    log.BurstStart("d", "t", QStringLiteral("123456789012345678901234"), 0);
    log.BurstEnd(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 10, 0);
    EXPECT_EQ(log.BurstStartText, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(log.BurstFinishText, QStringLiteral("abcdefghijklmnopqrst"));
}

// The new-file command overwrote a recording: the 61-character header is written at once;
// the first burst keeps it when LogPath names an existing file, otherwise the first burst
// makes the log again with the 54-character header.
TEST_F(ActivityLogTest, OverwriteHeaderKeptOnlyWhenLogPathNamesAnExistingFile) {
    writeFile(path("take.wav"), "RIFF");
    log.RecreateOverwriteLogfile(path("take.wav"));
    EXPECT_EQ(log.LogPath, path("take.log"));
    EXPECT_EQ(contents(path("take.log")), kHeader61);

    log.LogPath = path("take.wav");  // chosen with its extension: the recording exists
    start(0, "d", "t");
    EXPECT_EQ(contents(path("take.log")), kHeader61 + "d, t,  0:00.000,  ");
    EXPECT_EQ(contents(path("take.wav")), QByteArray("RIFF"));

    log.RecreateOverwriteLogfile(path("other"));
    log.LogPath = path("other");  // chosen without extension: no file of that exact name
    start(0, "d", "t");
    EXPECT_EQ(contents(path("other.log")), kHeader54 + "d, t,  0:00.000,  ");
}

TEST_F(ActivityLogTest, SingleStepWritersDoNothingWithoutALog) {
    log.LogPath = path("absent");
    log.BurstFinishText = QStringLiteral("0:01.000");
    log.BurstDurationText = QStringLiteral("0:01.000");
    EXPECT_FALSE(log.TransferstartLogDataToFile("d", "t"));
    log.TransferendLogDataToFile();
    log.TransferDurationLogDataToFile(4);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(log.LogPath, path("absent"));
}

TEST_F(ActivityLogTest, CreateLogFileTruncatesAnExistingLog) {
    writeFile(path("rec.log"), "old rows\r\n");
    log.LogPath = path("rec");
    log.CreateLogFile();
    EXPECT_EQ(contents(path("rec.log")), kHeader54);
}

// ---- Failures -------------------------------------------------------------------------

TEST_F(ActivityLogTest, MissingFolderIsReportedOncePerEventAndNothingIsCreated) {
    log.LogPath = path("missing/rec");
    const BurstStartResult s = start(5120);
    ASSERT_FALSE(s.error.isEmpty());
    EXPECT_TRUE(s.error.contains(path("missing/rec.log")));
    EXPECT_THROW(s.raiseIfFailed(), AppError);
    EXPECT_FALSE(s.enableShowLog);
    EXPECT_EQ(log.BurstStartText, QStringLiteral("0:05.120"));
    EXPECT_EQ(log.BurstStartMs, 5120);

    const BurstEndResult e = end(9300);
    EXPECT_FALSE(e.error.isEmpty());
    EXPECT_FALSE(e.reloaded);
    EXPECT_EQ(log.BurstDurationText, QStringLiteral("0:04.180"));
    EXPECT_FALSE(QDir(path("missing")).exists());

    ActivityLog direct;
    direct.LogPath = path("missing/rec");
    EXPECT_THROW(direct.CreateLogFile(), AppError);
    EXPECT_THROW(direct.RecreateOverwriteLogfile(path("missing/rec")), AppError);
}

TEST_F(ActivityLogTest, RowOfAFailedEventIsCompletedWhenTheLogCanBeWrittenAgain) {
    log.LogPath = path("later/rec");
    log.StampBtnClick(QStringLiteral("s"));
    EXPECT_FALSE(start(5120, "d", "t").error.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir("later"));
    const BurstEndResult e = end(9300);
    EXPECT_TRUE(e.error.isEmpty());
    EXPECT_EQ(contents(path("later/rec.log")),
              kHeader54 + "Activity: s\r\nd, t,  0:05.120,  0:09.300,   0:04.180\r\n");
    EXPECT_EQ(log.unwrittenBytes(), 0);
}

TEST_F(ActivityLogTest, AFolderWhereTheLogShouldBeIsAnError) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("rec.log"));
    log.LogPath = path("rec");
    EXPECT_FALSE(start(0).error.isEmpty());
    EXPECT_THROW(log.CreateLogFile(), AppError);
}

TEST_F(ActivityLogTest, AppendingToAMissingLogBesideTheRecordingFailsAndCreatesNothing) {
    writeFile(path("take.wav"), "RIFF");
    log.LogPath = path("take.wav");
    const BurstStartResult s = start(0, "d", "t");
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_FALSE(QFile::exists(path("take.log")));
    EXPECT_EQ(contents(path("take.wav")), QByteArray("RIFF"));
}

// A full disk, then room again: the log is a link that first points at the real log, then
// at /dev/full (every write fails with "No space left on device"), then back.
class FullDiskTest : public ActivityLogTest {
protected:
    void SetUp() override {
        if (!QFile::exists("/dev/full"))
            GTEST_SKIP() << "no /dev/full";
        store = path("store.log");
        writeFile(store, kHeader54);
        pointAt(store);
        log.LogPath = path("rec.log");
    }
    void pointAt(const QString &target) {
        QFile::remove(path("rec.log"));
        ASSERT_TRUE(QFile::link(target, path("rec.log")));
    }
    QString store;
};

TEST_F(FullDiskTest, FailedRowStartIsWrittenWithItsEnd) {
    start(1000, "d", "t");
    end(2000);
    const QByteArray before = contents(store);

    pointAt("/dev/full");
    log.StampBtnClick(QStringLiteral("s"));
    const BurstStartResult s = start(3000, "d", "t");
    // A device in place of the log is refused before any write; the row fails all the same.
    EXPECT_TRUE(s.error.contains("Not a regular file")) << s.error.toStdString();
    EXPECT_TRUE(s.stampWritten);  // it travels with its row
    EXPECT_EQ(contents(store), before);

    pointAt(store);
    const BurstEndResult e = end(4000);
    EXPECT_TRUE(e.error.isEmpty());
    EXPECT_EQ(contents(store), kHeader54 + "d, t,  0:01.000,  0:02.000,   0:01.000\r\n"
                                           "Activity: s\r\n"
                                           "d, t,  0:03.000,  0:04.000,   0:01.000\r\n");
    EXPECT_EQ(e.selected, 1);
}

TEST_F(FullDiskTest, FailedRowEndIsWrittenBeforeTheNextRow) {
    start(1000, "d", "t");
    pointAt("/dev/full");
    const BurstEndResult e = end(2000);
    EXPECT_FALSE(e.error.isEmpty());
    EXPECT_THROW(e.raiseIfFailed(), AppError);
    EXPECT_FALSE(e.reloaded);
    EXPECT_GT(log.unwrittenBytes(), 0);

    pointAt(store);
    EXPECT_TRUE(start(3000, "d", "t").error.isEmpty());
    EXPECT_TRUE(end(4000).error.isEmpty());
    EXPECT_EQ(contents(store), kHeader54 + "d, t,  0:01.000,  0:02.000,   0:01.000\r\n"
                                           "d, t,  0:03.000,  0:04.000,   0:01.000\r\n");
}

TEST_F(ActivityLogTest, ReadOnlyLogKeepsItsRowsAndIsCompletedLater) {
    log.LogPath = path("rec");
    start(1000, "d", "t");
    end(2000);
    const QByteArray before = contents(path("rec.log"));
    const bool locked = lockFile(path("rec.log"));
    if (!locked) {
        unlockFile(path("rec.log"));
        GTEST_SKIP() << "no way to make a file read-only here";
    }
    EXPECT_FALSE(start(3000, "d", "t").error.isEmpty());
    EXPECT_EQ(contents(path("rec.log")), before);
    ASSERT_TRUE(unlockFile(path("rec.log")));
    EXPECT_TRUE(end(4000).error.isEmpty());
    EXPECT_EQ(contents(path("rec.log")), before + "d, t,  0:03.000,  0:04.000,   0:01.000\r\n");
}

// sentrel-vox holds the log open between writes (HoldOpen). Whatever happens to the file
// between two writes, the logs and the reports must come out as when it is opened for every
// write: the handle is used only while the path still names the file it was opened on.
TEST(HeldLog, EndsAsALogOpenedForEveryWrite) {
    struct Case {
        const char *name;
        std::function<void(const QDir &)> disturb;
    };
    const Case cases[] = {
        {"nothing", [](const QDir &) {}},
        {"replaced by another file",
         [](const QDir &d) {
             writeFile(d.filePath("other.log"), "other\r\n");
             ASSERT_EQ(::rename(QFile::encodeName(d.filePath("other.log")).constData(),
                                QFile::encodeName(d.filePath("rec.log")).constData()),
                       0);
         }},
        {"renamed away", [](const QDir &d) { ASSERT_TRUE(QFile::rename(d.filePath("rec.log"), d.filePath("moved.log"))); }},
        {"removed", [](const QDir &d) { ASSERT_TRUE(QFile::remove(d.filePath("rec.log"))); }},
        {"emptied", [](const QDir &d) { writeFile(d.filePath("rec.log"), ""); }},
        {"a folder in its place",
         [](const QDir &d) {
             ASSERT_TRUE(QFile::remove(d.filePath("rec.log")));
             ASSERT_TRUE(d.mkdir("rec.log"));
         }},
        {"a pipe in its place",
         [](const QDir &d) {
             ASSERT_TRUE(QFile::remove(d.filePath("rec.log")));
             ASSERT_EQ(::mkfifo(QFile::encodeName(d.filePath("rec.log")).constData(), 0600), 0);
         }},
    };
    for (const Case &c : cases) {
        for (const bool midRow : {false, true}) {
            QStringList outcome[2];
            for (const bool held : {false, true}) {
                QTemporaryDir tmp;
                ASSERT_TRUE(tmp.isValid());
                const QDir d(tmp.path());
                ActivityLog log;
                log.HoldOpen = held;
                log.LogPath = d.filePath("rec");
                QStringList &o = outcome[held];
                auto row = [&](qint32 from, qint32 to, bool disturbBetween) {
                    o << log.BurstStart(QStringLiteral("d"), QStringLiteral("t"), QString::number(from), from).error;
                    if (disturbBetween)
                        c.disturb(d);
                    o << log.BurstEnd(QString::number(to), to, 0, false).error;
                };
                row(1000, 2000, false);
                row(3000, 4000, midRow);
                if (!midRow)
                    c.disturb(d);
                row(5000, 6000, false);
                row(7000, 8000, false);
                // The reports name the log; the two runs' folders differ.
                o.replaceInStrings(d.path(), QStringLiteral("<folder>"));
                for (const char *name : {"rec.log", "moved.log"}) {
                    const QFileInfo file(d.filePath(QLatin1String(name)));
                    o << (file.isFile() ? QString::fromLatin1(contents(file.filePath()))
                                        : QStringLiteral("<not a file: %1>").arg(file.exists()));
                }
            }
            EXPECT_EQ(outcome[1].join(u'|').toStdString(), outcome[0].join(u'|').toStdString())
                << c.name << (midRow ? ", in the middle of a row" : ", between rows");
        }
    }
}
