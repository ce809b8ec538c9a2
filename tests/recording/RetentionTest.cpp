// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping a recordings folder within its limits: which files go, over fake folders in a
// temporary folder (sizes, ages by modification time, other files, links, subfolders, the
// file being recorded and the one being played).
#include "recording/Retention.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A fixed moment handed to plan() and run(), so that the ages do not depend on the day the tests
// run. It also appears as the time in the expected log line.
const QDateTime kNow(QDate(2026, 12, 15), QTime(20, 30, 12));

enum class Kind { File, Link, Folder };
// One thing to create in the folder. Size and age have no effect on links and folders, and target
// is read for links alone.
struct Entry {
    const char *name;
    qint64 bytes = 0;
    int ageDays = 0;  // last written this many days (and an hour more) before kNow
    Kind kind = Kind::File;
    const char *target = nullptr;  // of a link: a name in the folder
};

// The removed names have to be listed in sorted order, because the test sorts what it finds before
// comparing the lists.
struct Case {
    const char *name;
    std::vector<Entry> entries;
    RetentionLimits limits;
    QStringList protectedNames;  // the recorded and the played files
    QStringList removed;         // names expected gone, sorted
};
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Makes the folder's entries; files hold `bytes` bytes and are dated by their age.
void makeFolder(const QString &folder, const std::vector<Entry> &entries) {
    // ASSERT_* can be used only in a function that returns void, which is why this helper does not
    // hand back a result.
    const QDir dir(folder);
    // The entries are made in the order given, so a folder must stand before the files inside it.
    for (const Entry &e : entries) {
        const QString path = dir.filePath(QString::fromUtf8(e.name));
        if (e.kind == Kind::Folder) {
            ASSERT_TRUE(dir.mkpath(path));
            continue;
        }
        if (e.kind == Kind::Link) {
            ASSERT_TRUE(QFile::link(dir.filePath(QString::fromUtf8(e.target)), path));
            continue;
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Gives the file its size without writing contents, so the large entries of up to 50 MB
        // cost little time.
        ASSERT_TRUE(f.resize(e.bytes));
        // The time is set last, because changing the size would date the file to now. An age of 44
        // days gives 1 November 2026, 19:30:12.
        ASSERT_TRUE(
            f.setFileTime(kNow.addDays(-e.ageDays).addSecs(-3600), QFileDevice::FileModificationTime));
    }
}

QStringList missing(const QString &folder, const std::vector<Entry> &entries) {
    QStringList gone;
    for (const Entry &e : entries) {
        const QFileInfo info(QDir(folder).filePath(QString::fromUtf8(e.name)));
        // exists() follows a link and is false when the target is gone, so a link is counted as
        // missing only when the link itself has disappeared.
        if (!info.exists() && !info.isSymLink())
            gone.append(QString::fromUtf8(e.name));
    }
    gone.sort();
    return gone;
}

class RetentionCases : public ::testing::TestWithParam<Case> {};

// The plan is checked first and the folder afterwards, which shows that run() removes exactly what
// plan() announced and that planning alone does not change the outcome.
TEST_P(RetentionCases, RemovesOnlyTheProgramsOldestUnprotectedRecordings) {
    const Case &c = GetParam();
    QTemporaryDir dir;
    makeFolder(dir.path(), c.entries);
    // Files in use are passed to Retention with their full paths, while the cases list plain
    // names.
    QStringList keep;
    for (const QString &n : c.protectedNames)
        keep.append(QDir(dir.path()).filePath(n));
    const Retention retention(dir.path(), c.limits, keep, QLocale::c());

    QStringList planned;
    for (const RetentionRemoval &r : retention.plan(kNow))
        planned.append(QFileInfo(r.path).fileName());
    planned.sort();
    EXPECT_EQ(planned, c.removed);

    const QList<RetentionRemoval> done = retention.run(kNow);
    // Every removed file has an entry of its own, logs and labels included, so the count matches
    // the list of names.
    EXPECT_EQ(done.size(), c.removed.size());
    EXPECT_EQ(missing(dir.path(), c.entries), c.removed);
    // A run with nothing to remove leaves no log behind.
    EXPECT_EQ(QFile::exists(QDir(dir.path()).filePath(kRetentionLogName)), !c.removed.isEmpty());
}

constexpr qint64 kMB = 1 << 20;
// The size limit comes first, then the age in days; 0 switches a limit off. The two constants
// allow each limit to be tested without the other.
const RetentionLimits kDays30{0, 30};
const RetentionLimits kUnder2MB{2 * kMB, 0};

// In the case over the size, the folder holds 3.5 MB and 100 bytes against a limit of 2 MB.
// Removing the oldest recording leaves 2.5 MB and 100 bytes, still too much; the next one goes
// with its log, and the remaining 1.5 MB fit. With two protected recordings and a limit of 1.5 MB,
// both unprotected ones go, and the run ends with 2 MB and 100 bytes because nothing else may be
// removed.
INSTANTIATE_TEST_SUITE_P(
    Folders, RetentionCases,
    ::testing::Values(Case{"OffRemovesNothing",
                           {{"2026-01-01_000000.wav", kMB, 300}, {"2026-01-01_000000.log", 100, 300}},
                           RetentionLimits{},
                           {},
                           {}},
                      Case{"OlderThanTheAgeGoWithTheirLogsAndLabels",
                           {{"2026-11-01_100000.wav", kMB, 44},
                            {"2026-11-01_100000.log", 100, 44},
                            {"2026-11-01_100000.labels.txt", 50, 44},
                            {"01Nov2026-100000Z-2.wav", kMB, 44},
                            {"2026-12-01_100000.wav", kMB, 14},
                            {"2026-12-01_100000.log", 100, 14}},
                           kDays30,
                           {},
                           {"01Nov2026-100000Z-2.wav", "2026-11-01_100000.labels.txt",
                            "2026-11-01_100000.log", "2026-11-01_100000.wav"}},
                      Case{"OverTheSizeTheOldestGoFirstUntilTheRestFits",
                           {{"2026-12-12_100000.wav", kMB, 3},
                            {"2026-12-13_100000.wav", kMB, 2},
                            {"2026-12-13_100000.log", 100, 2},
                            {"2026-12-14_100000.wav", kMB, 1},
                            {"14Dec2026-110000.wav", kMB / 2, 0}},
                           kUnder2MB,
                           {},
                           {"2026-12-12_100000.wav", "2026-12-13_100000.log", "2026-12-13_100000.wav"}},
                      Case{"OtherFilesNeitherCountNorGo",
                           {{"night.wav", 50 * kMB, 400},
                            {"notes.txt", kMB, 400},
                            {"2026-01-01_000000.wav.bak", 5 * kMB, 400},
                            {"2026-01-01_000000.mp3", 5 * kMB, 400},
                            {"2026-12-14_100000.wav", kMB, 1}},
                           RetentionLimits{2 * kMB, 30},
                           {},
                           {}},
                      Case{"LinksAndFoldersUnderOurNamesAreLeftAndKeepTheirRecording",
                           {{"night.wav", 3 * kMB, 400},
                            {"2026-01-01_000000.wav", 0, 0, Kind::Link, "night.wav"},
                            {"2026-01-02_000000.wav", kMB, 300},
                            {"2026-01-02_000000.log", 0, 0, Kind::Link, "night.wav"},
                            {"2026-01-03_000000.wav", 0, 0, Kind::Folder},
                            {"2026-01-03_000000.wav/2026-01-01_000000.wav", kMB, 300}},
                           kDays30,
                           {},
                           {}},
                      Case{"TheRecordedAndThePlayedFileAreKeptWithTheirLogs",
                           {{"2026-01-01_000000.wav", kMB, 300},
                            {"2026-01-01_000000.log", 100, 300},
                            {"2026-01-02_000000.wav", kMB, 200},
                            {"2026-01-02_000000.log", 100, 200},
                            {"2026-01-03_000000.wav", kMB, 100},
                            {"2026-12-15_190000.wav", kMB, 0}},
                           RetentionLimits{kMB + kMB / 2, 0},
                           {"2026-01-01_000000.wav", "2026-12-15_190000.wav"},
                           {"2026-01-02_000000.log", "2026-01-02_000000.wav", "2026-01-03_000000.wav"}},
                      Case{"AFolderThatCannotBeBroughtUnderTheSizeIsLeftAsFarAsProtected",
                           {{"2026-01-01_000000.wav", 3 * kMB, 300}, {"2026-01-02_000000.wav", 3 * kMB, 200}},
                           kUnder2MB,
                           {"2026-01-01_000000.wav", "2026-01-02_000000.wav"},
                           {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The log is a line of text per removed file: time of the run, name, size in bytes and reason. The
// recording that is one day old stays and gets no line.
TEST(Retention, EachRemovalIsLoggedWithDateNameSizeAndWhy) {
    QTemporaryDir dir;
    makeFolder(dir.path(), {{"2026-01-01_000000.wav", 1234, 300}, {"2026-12-14_100000.wav", 99, 1}});
    QFile old(QDir(dir.path()).filePath(kRetentionLogName));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An existing line shows that a run adds to the end of the log and does not start it afresh.
    old.write("earlier line\n");
    old.close();
    Retention(dir.path(), kDays30, {}, QLocale::c()).run(kNow);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(old.readAll()),
              u"earlier line\n2026-12-15 20:30:12,2026-01-01_000000.wav,1234,older than 30 days\n");
}

TEST(Retention, ALinkInPlaceOfTheLogIsNotWrittenThrough) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("victim.txt"));
    // The target does not exist yet, so writing through the link would create it. That makes its
    // absence at the end a sufficient check.
    ASSERT_TRUE(QFile::link(outside, QDir(dir.path()).filePath(kRetentionLogName)));  // dangling
    makeFolder(dir.path(), {{"2026-01-01_000000.wav", 10, 300}});
    // The recording is still removed and reported, although no log can be written in the usual
    // place.
    EXPECT_EQ(Retention(dir.path(), kDays30, {}, QLocale::c()).run(kNow).size(), 1);
    EXPECT_FALSE(QFile::exists(outside));
}

// The two limits as the user types them, and the bytes and days they should become.
struct LimitsCase {
    const char *size, *days;
    qint64 bytes;
    int maxDays;
};
void PrintTo(const LimitsCase &c, std::ostream *os) {
    *os << c.size << '/' << c.days;
}
class LimitTexts : public ::testing::TestWithParam<LimitsCase> {};
// Each text is read on its own, so nonsense in one does not affect the other. Negative numbers,
// words and empty texts all become 0, which means no limit.
TEST_P(LimitTexts, ReadAsGigabytesAndDaysWithNonsenseAsNoLimit) {
    const LimitsCase &c = GetParam();
    const RetentionLimits l =
        RetentionLimitsFromTexts(QString::fromLatin1(c.size), QString::fromLatin1(c.days));
    EXPECT_EQ(l.maxBytes, c.bytes);
    EXPECT_EQ(l.maxAgeDays, c.maxDays);
}
// A gigabyte is 1 << 30 bytes here, and fractions are allowed: 2.5 becomes 2684354560. The LL
// suffix is needed because 10 << 30 does not fit into a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Texts, LimitTexts,
                         ::testing::Values(LimitsCase{"0", "0", 0, 0}, LimitsCase{"10", "30", 10LL << 30, 30},
                                           LimitsCase{"2.5", "", (5LL << 30) / 2, 0},
                                           LimitsCase{"-3", "-1", 0, 0}, LimitsCase{"lots", "x", 0, 0},
                                           LimitsCase{"", "7", 0, 7}));

}  // namespace
