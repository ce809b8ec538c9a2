// SPDX-License-Identifier: GPL-3.0-or-later
// Dated recording names, the choice of a free base name, and the free-space texts.
#include "platform/DiskSpace.h"
#include "recording/DiskSpaceKludge.h"
#include "recording/RecordingNames.h"

#include <QDir>
#include <QSet>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Checks the small functions behind a recording's name and its free-space display: the date and
// time halves of a dated name, the search for an unused base name, the rounding of the space label
// and the queries by drive number. Tables drive the first three, and the name search sees a set of
// file names through a callback instead of a folder. The drive queries run against a fake disk
// that notes each path it is asked for, and finally against the real file system.
struct DateCase {
    const char *locale;
    QDate date;
    const char *text;
};
void PrintTo(const DateCase &c, std::ostream *os) { *os << c.locale; }

class DatedName : public ::testing::TestWithParam<DateCase> {};

TEST_P(DatedName, UsesTheLocalesShortMonthName) {
    const DateCase &c = GetParam();
    // The date half ends in the dash that joins it to the time half: "05Mar2004-" and "153012"
    // make 05Mar2004-153012.
    EXPECT_EQ(DatedNameDatePart(c.date, QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, DatedName,
    ::testing::Values(DateCase{"en_GB", QDate(2004, 3, 5), "05Mar2004-"},
                      DateCase{"de_DE", QDate(2004, 3, 5), "05Mär2004-"},
                      // "juil." would put a dot in the base name, which the log's extension
                      // would then replace.
                      DateCase{"fr_FR", QDate(2004, 7, 5), "05juil2004-"},
                      DateCase{"C", QDate(2026, 12, 31), "31Dec2026-"}),
    [](const auto &info) { return std::string(info.param.locale); });

// Each field is padded to two digits, so seven seconds past midnight is 000007 and the time half
// keeps its six characters.
TEST(DatedNameTime, IsTwentyFourHourWithSeconds) {
    EXPECT_EQ(DatedNameTimePart(QTime(15, 30, 12)), u"153012");
    EXPECT_EQ(DatedNameTimePart(QTime(0, 0, 7)), u"000007");
}

struct BaseCase {
    const char *name;
    // Bare file names with their extension, in the form in which the search passes them to the
    // callback.
    QStringList existing;
    const char *base;
};
void PrintTo(const BaseCase &c, std::ostream *os) { *os << c.name; }

class FreeBase : public ::testing::TestWithParam<BaseCase> {};

TEST_P(FreeBase, NeverReusesTheNameOfARecordingOrALog) {
    const BaseCase &c = GetParam();
    const QSet<QString> existing(c.existing.begin(), c.existing.end());
    // A candidate is taken if either its .wav or its .log exists, and numbering starts at 2. In
    // the Several row the plain name and -2 fall to recordings and -3 to a log, which leaves -4.
    // The search stops at the first free number, so a later -3 does not keep -2 from being used.
    EXPECT_EQ(FreeRecordingBase(QStringLiteral("05Mar2004-153012"),
                                [&](const QString &p) { return existing.contains(p); }),
              QString::fromLatin1(c.base));
}

INSTANTIATE_TEST_SUITE_P(
    Clashes, FreeBase,
    ::testing::Values(BaseCase{"Free", {}, "05Mar2004-153012"},
                      BaseCase{"OtherSecond", {"05Mar2004-153011.wav"}, "05Mar2004-153012"},
                      BaseCase{"Recording", {"05Mar2004-153012.wav"}, "05Mar2004-153012-2"},
                      BaseCase{"LogOnly", {"05Mar2004-153012.log"}, "05Mar2004-153012-2"},
                      BaseCase{"Several",
                               {"05Mar2004-153012.wav", "05Mar2004-153012-2.wav", "05Mar2004-153012-3.log"},
                               "05Mar2004-153012-4"},
                      BaseCase{"GapIsReused", {"05Mar2004-153012.wav", "05Mar2004-153012-3.wav"},
                               "05Mar2004-153012-2"}),
    [](const auto &info) { return std::string(info.param.name); });

struct FreeSpaceCase {
    const char *name;
    qint64 bytes;
    const char *text;
};
void PrintTo(const FreeSpaceCase &c, std::ostream *os) { *os << c.name; }

class FreeSpaceLabel : public ::testing::TestWithParam<FreeSpaceCase> {};

// A megabyte here is 1,000,000 bytes. An exact half goes to the even neighbour: 2500.5 gives 2500
// and 2501.5 gives 2502, while one byte above the half, 2500500001, gives 2501. A negative count
// is a failed query and yields the error text instead of a number.
TEST_P(FreeSpaceLabel, RoundsMillionsHalfToEven) {
    EXPECT_EQ(FreeSpaceText(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, FreeSpaceLabel,
    ::testing::Values(FreeSpaceCase{"Negative", -1, "Invalid Drive"},
                      FreeSpaceCase{"Zero", 0, "Free Space: 0 MB"},
                      FreeSpaceCase{"BelowAHalf", 2499999999, "Free Space: 2500 MB"},
                      FreeSpaceCase{"HalfToEvenDown", 2500500000, "Free Space: 2500 MB"},
                      FreeSpaceCase{"HalfToEvenUp", 2501500000, "Free Space: 2502 MB"},
                      FreeSpaceCase{"AboveAHalf", 2500500001, "Free Space: 2501 MB"},
                      FreeSpaceCase{"Huge", 18000000000000, "Free Space: 18000000 MB"}),
    [](const auto &info) { return std::string(info.param.name); });

class PathDisk final : public DiskSpace {
public:
    // Mutable because the overridden queries are const and still have to note the path.
    mutable QStringList asked;
    qint64 freeBytes(const QString &path) const override {
        asked << path;
        // Differs from the total below, so that a mix-up of the two queries shows in the results.
        return 1234;
    }
    qint64 totalBytes(const QString &path) const override {
        asked << path;
        return 5678;
    }
};

TEST(DiskSpaceKludge, DriveZeroIsTheCurrentDirectoryAndLettersDoNotExist) {
    PathDisk disk;
    EXPECT_EQ(DiskFreeBytes(disk, 0), 1234);
    EXPECT_EQ(DiskTotalBytes(disk, 0), 5678);
    EXPECT_EQ(disk.asked, QStringList({QDir::currentPath(), QDir::currentPath()}));
    // The numbers cover both ends of a 26-letter alphabet, one past it and a negative one; each
    // must give -1.
    for (int drive : {1, 3, 26, 27, -1}) {
        EXPECT_EQ(DiskFreeBytes(disk, drive), -1) << drive;
        EXPECT_EQ(DiskTotalBytes(disk, drive), -1) << drive;
    }
    // Still the two paths from drive zero: the loop's calls were answered without asking the disk.
    EXPECT_EQ(disk.asked.size(), 2);
}

TEST(DiskSpaceKludge, RealQueryReadsTheCurrentFileSystem) {
    SystemDiskSpace disk;
    const qint64 free = DiskFreeBytes(disk, 0);
    const qint64 total = DiskTotalBytes(disk, 0);
    // Rules out -1, the failure value. The amounts depend on the machine, so the test checks only
    // their bounds and order.
    EXPECT_GE(free, 0);
    EXPECT_GE(total, free);
}

}  // namespace
