// SPDX-License-Identifier: GPL-3.0-or-later
// Names of recordings in either naming and either time, and which file names are ours.
#include "recording/RecordingNames.h"

#include <QTimeZone>
#include <cctype>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Checks recording names in both directions: options are read from stored texts, a name is built
// from a date and time, and the name plus an extension is parsed back to its base. The first table
// runs building and parsing as a round trip under the C locale. The second gives fixed file names
// to the parser alone under a German locale, where an empty base stands for a rejected name.
// Between them, a run of generated names is compared with its own sorted copy, so that text order
// and time order must agree.
struct NameCase {
    const char *name;
    const char *fileNames, *fileTimes;  // the stored texts
    QDateTime at;
    const char *base;
};
void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.name;
}

// 20:30:12 in UTC+02:00 on 15 December is 18:30:12 UTC; 01:05:09 in UTC+02:00 on 1 January
// is still the old year in UTC.
const QTimeZone kPlusTwo(2 * 3600);
const QDateTime kEvening(QDate(2026, 12, 15), QTime(20, 30, 12), kPlusTwo);
const QDateTime kNewYear(QDate(2027, 1, 1), QTime(1, 5, 9), kPlusTwo);

class RecordingName : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordingName, FollowsTheChosenNamingAndTime) {
    const NameCase &c = GetParam();
    // The texts are matched with their case: "iso" and "utc" in the UnknownTexts row are not
    // recognised and give 15Dec2026-203012, the dated name in local time.
    const auto options =
        RecordingNameOptions::fromTexts(QString::fromLatin1(c.fileNames), QString::fromLatin1(c.fileTimes));
    // In local time the name carries the clock's own reading (the process's zone is not
    // the one of these times); in UTC the time is converted first.
    const QString base = options.utc ? RecordingBaseName(c.at, options, QLocale::c())
                                     : RecordingNameDatePart(c.at.date(), options, QLocale::c())
                                           + RecordingNameTimePart(c.at.time(), options);
    EXPECT_EQ(base, QString::fromLatin1(c.base));
    // The parser needs the locale the name was built with, as a dated name holds a month name. A
    // UTC mark belongs to the base: 15Dec2026-183012Z.wav gives back 15Dec2026-183012Z.
    EXPECT_EQ(RecordingBaseOf(base + QStringLiteral(".wav"), QLocale::c()), base);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordingName,
    ::testing::Values(NameCase{"Dated", "Dated", "Local", kEvening, "15Dec2026-203012"},
                      NameCase{"Iso", "ISO", "Local", kEvening, "2026-12-15_203012"},
                      NameCase{"DatedUtc", "Dated", "UTC", kEvening, "15Dec2026-183012Z"},
                      NameCase{"IsoUtc", "ISO", "UTC", kEvening, "2026-12-15_183012Z"},
                      NameCase{"IsoUtcYearBefore", "ISO", "UTC", kNewYear, "2026-12-31_230509Z"},
                      // Unknown texts are the defaults.
                      NameCase{"UnknownTexts", "iso", "utc", kEvening, "15Dec2026-203012"},
                      NameCase{"Empty", "", "", kNewYear, "01Jan2027-010509"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordingNameSort, IsoNamesSortAsTheirTimes) {
    const RecordingNameOptions iso{true, true};
    QStringList names;
    QDateTime t(QDate(2026, 9, 30), QTime(23, 59, 59), QTimeZone::utc());
    // The first step of 7919 s (2 h 11 min 59 s) goes from 30 September 23:59:59 to 1 October
    // 02:11:58. A day-first name would fail there, since "01Oct" sorts before "30Sep".
    for (int i = 0; i < 40; ++i, t = t.addSecs(7919))
        names.append(RecordingBaseName(t, iso));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(sorted, names);
}

struct OursCase {
    const char *fileName;
    const char *base;  // empty: not ours
};
void PrintTo(const OursCase &c, std::ostream *os) {
    *os << c.fileName;
}

class Ours : public ::testing::TestWithParam<OursCase> {};

TEST_P(Ours, OnlyTheProgramsOwnNamesAreRecognised) {
    // The German locale supplies "Mär", yet the table also expects "Dec" to be accepted where
    // German has "Dez", so English month names count beside the locale's. The texts go through
    // UTF-8 because the umlaut takes two bytes.
    EXPECT_EQ(
        RecordingBaseOf(QString::fromUtf8(GetParam().fileName), QLocale(QLocale::German, QLocale::Germany)),
        QString::fromUtf8(GetParam().base));
}

// A name must match from end to end: a prefix, a further extension, a missing seconds field or a
// dash without a number after it each rule it out.
INSTANTIATE_TEST_SUITE_P(
    Files, Ours,
    ::testing::Values(OursCase{"15Dec2026-203012.wav", "15Dec2026-203012"},
                      OursCase{"05Mär2004-153012.log", "05Mär2004-153012"},  // the locale's month
                      OursCase{"15Dec2026-203012Z-2.wav", "15Dec2026-203012Z-2"},
                      OursCase{"15Dec2026-200001.labels.txt", "15Dec2026-200001"},
                      OursCase{"2026-12-15_203012.wav", "2026-12-15_203012"},
                      OursCase{"2026-12-15_203012Z-11.log", "2026-12-15_203012Z-11"},
                      OursCase{"2026-12-15_203012Z.labels.txt", "2026-12-15_203012Z"},
                      OursCase{"15Xyz2026-203012.wav", ""},  // no month
                      OursCase{"15Dec2026-203012.WAV", ""}, OursCase{"15Dec2026-203012.wav.bak", ""},
                      OursCase{"my-15Dec2026-203012.wav", ""}, OursCase{"15Dec2026-2030.wav", ""},
                      OursCase{"2026-12-15_203012.mp3", ""}, OursCase{"2026-12-15 203012.wav", ""},
                      OursCase{"2026-12-15_203012-.wav", ""}, OursCase{"night.wav", ""},
                      OursCase{"retention.log", ""}),
    [](const auto &info) {
        // The index keeps the test names distinct: "2026-12-15_203012.wav" and "2026-12-15
        // 203012.wav" both turn into 2026_12_15_203012_wav, and GoogleTest refuses duplicates.
        std::string n = std::to_string(info.index) + "_";
        // GoogleTest names take letters, digits and underscores. The cast matters for the bytes of
        // "ä", which may be negative as char, and isalnum is undefined for such values.
        for (const char *p = info.param.fileName; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

}  // namespace
