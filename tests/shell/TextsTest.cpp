// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Texts.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utime.h>

// Checks the texts made for durations and file sizes, and the modification date read from a file.
// Durations and sizes run through tables chosen around the points where the unit changes, with
// separate tests for the influence of the locale. The date tests set the time of a temporary file
// and compare what is read back.
struct MsCase {
    qint64 ms;
    const char *text;
    friend void PrintTo(const MsCase &c, std::ostream *os) { *os << c.ms << " ms"; }
};

class FormatMillisecondsTest : public ::testing::TestWithParam<MsCase> {};

TEST_P(FormatMillisecondsTest, Text) {
    EXPECT_EQ(FormatMilliseconds(GetParam().ms).toStdString(), GetParam().text);
}

// Hours and days appear once they are reached, and the leading field is not padded. 754008 is 12
// minutes (720000), 34 seconds (34000) and 8 ms, hence 12:34.008. The last row is the largest
// signed 32-bit number: 24 days take 2073600000 of it, and the remaining 73883647 ms make
// 20:31:23.647.
INSTANTIATE_TEST_SUITE_P(Table, FormatMillisecondsTest,
                         ::testing::Values(MsCase{0, "0:00.000"}, MsCase{5120, "0:05.120"},
                                           MsCase{754008, "12:34.008"},
                                           MsCase{599999, "9:59.999"},
                                           MsCase{600000, "10:00.000"},
                                           MsCase{3599999, "59:59.999"},
                                           MsCase{3600000, "1:00:00.000"},
                                           MsCase{3725004, "1:02:05.004"},
                                           MsCase{86399999, "23:59:59.999"},
                                           MsCase{86400000, "1:00:00:00.000"},
                                           MsCase{90061001, "1:01:01:01.001"},
                                           MsCase{2147483647, "24:20:31:23.647"}));

TEST(FormatMilliseconds, SeparatorsIgnoreTheLocale) {
    // The default locale is shared by the whole process, so it is set back to C below. The check
    // between is non-fatal, so the reset is reached when it fails too.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatMilliseconds(3725004), QStringLiteral("1:02:05.004"));
    QLocale::setDefault(QLocale::c());
}

struct SizeCase {
    qint32 size;
    const char *text;
    friend void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.size << " bytes"; }
};

class FormatFileSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatFileSizeTest, EnglishSeparators) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(FormatFileSize(GetParam().size, english).toStdString(), GetParam().text);
}

// The unit is chosen before rounding: 1048575 is still below one MB and so reads 1,024.00 KB.
// 2147483647 falls just short of 2 GB and rounds up to 2.00. MB follows its number without a
// space, unlike the other units, and a negative size stays in bytes.
INSTANTIATE_TEST_SUITE_P(Table, FormatFileSizeTest,
                         ::testing::Values(SizeCase{0, "0.00 Bytes"}, SizeCase{1023, "1,023.00 Bytes"},
                                           SizeCase{1024, "1.00 KB"}, SizeCase{2004, "1.96 KB"},
                                           SizeCase{1048575, "1,024.00 KB"},
                                           SizeCase{1048576, "1.00MB"},
                                           SizeCase{5000000, "4.77MB"},
                                           SizeCase{1073741824, "1.00 GB"},
                                           SizeCase{2147483647, "2.00 GB"},
                                           SizeCase{-1, "-1.00 Bytes"}));

TEST(FormatFileSize, UsesTheLocaleSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatFileSize(1023, german), QStringLiteral("1.023,00 Bytes"));
    EXPECT_EQ(FormatFileSize(2004, german), QStringLiteral("1,96 KB"));
}

namespace {
// Sets the access time along with the modification time, in whole seconds. A failed ASSERT leaves
// just this helper, so the calling test goes on and its own comparison then runs on the old time.
void setMtime(const QString &path, const QDateTime &when) {
    struct utimbuf times {};
    times.actime = times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}
}  // namespace

TEST(FileModifiedDate, OddSecondReadsAsTheEvenSecondBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.wav");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Times are read in steps of two seconds, rounded down: 33 becomes 32, while 34 is even and
    // stays.
    setMtime(path, QDateTime(QDate(2002, 11, 20), QTime(14, 5, 33)));
    EXPECT_EQ(FileModifiedDate(path), QDateTime(QDate(2002, 11, 20), QTime(14, 5, 32)));
    setMtime(path, QDateTime(QDate(2002, 11, 20), QTime(14, 5, 34)));
    EXPECT_EQ(FileModifiedDate(path), QDateTime(QDate(2002, 11, 20), QTime(14, 5, 34)));
}

TEST(FileModifiedDate, MissingFileGivesAnInvalidValue) {
    QTemporaryDir dir;
    EXPECT_FALSE(FileModifiedDate(dir.filePath("missing.wav")).isValid());
}
