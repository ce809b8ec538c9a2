// SPDX-License-Identifier: GPL-3.0-or-later
// The prefix tables on their own: loading small list files, the search over the eight heads,
// the size measure and the size check's decision.
#include "platform/AppError.h"
#include "prefix/PrefixTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

namespace {

// Pins how a prefix list file is loaded and searched, and how a changed file size leads to a
// reload. The search and load cases write bytes to a file in a temporary folder, close it, load it
// into a PrefixEntries and look a text up. Line numbers count from 1, and 0 means no match. The
// size decision is fed plain numbers and needs no file. A second group loads the shipped list once
// per suite and shares that table between its cases. manyLines puts its last argument on line
// `count`, after count - 1 filler lines that begin with X.
QByteArray manyLines(int count, const QByteArray &last) {
    QByteArray b;
    for (int i = 1; i < count; ++i)
        b += "X" + QByteArray::number(i) + " filler\n";
    return b + last;
}

// One list file and one lookup in it. The file is raw bytes rather than a QString, so a case can
// hold line ends and encodings that a text type would hide.
struct SearchCase {
    const char *name;
    QByteArray file;
    QString text;
    QString shown;  // the line shown; empty: no match
};

std::ostream &operator<<(std::ostream &os, const SearchCase &c) { return os << c.name; }

class PrefixSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(PrefixSearch, ShowsTheFirstLineThatBeginsWithTheText) {
    const SearchCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefix.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.file);
    // Closing flushes the buffered bytes; the load below opens the file by its path and must find
    // all of them.
    f.close();

    PrefixEntries table;
    ASSERT_TRUE(table.load(path));
    const int n = table.search(c.text);
    if (c.shown.isEmpty()) {
        // A miss is the number 0. The max keeps the failure message from asking for an entry below
        // 1 when a wrong result is reported.
        EXPECT_EQ(n, 0) << "found line " << n << ": " << table.entry(std::max(n, 1)).line.toStdString();
    } else {
        ASSERT_GT(n, 0);
        EXPECT_EQ(table.entry(n).line, c.shown);
    }
}

// 5 characters of "LONG " plus 155 of x make exactly 160, the longest line that is kept whole. The
// case that appends a Y has 161 and must come back as this string.
const QString k160 = QStringLiteral("LONG ") + QString(155, u'x');

// The first line that begins with the text wins, so G finds "GM3ABC Scotland" before "G Britain".
// A text is compared with a line's first 1 to 8 characters: 8 can match, 9 cannot, and K does not
// answer for KA. Lines past 7000 are not kept. The cut at 160 counts characters, not bytes: "OH "
// and 157 euro signs remain of 303 characters, though each sign takes 3 bytes. The byte F8 is not
// valid UTF-8 and must come out as the single character U+00F8.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefixSearch,
    ::testing::Values(
        // Not the line whose prefix equals the text: the first line that starts with it.
        SearchCase{"FirstLineWins", "GM3ABC Scotland\nG Britain\n", QStringLiteral("G"),
                   QStringLiteral("GM3ABC Scotland")},
        SearchCase{"LaterLineWhenTheFirstDoesNotBegin", "GM Scotland\nG Britain\n", QStringLiteral("G "),
                   QStringLiteral("G Britain")},
        SearchCase{"EightCharacters", "ABCDEFGHI long\n", QStringLiteral("ABCDEFGH"), QStringLiteral("ABCDEFGHI long")},
        SearchCase{"NineCharactersNeverMatch", "ABCDEFGHI long\n", QStringLiteral("ABCDEFGHI"), {}},
        SearchCase{"LowerCaseLineNotFoundByCapitals", "vk2 lower\n", QStringLiteral("VK2"), {}},
        SearchCase{"ExactCase", "vk2 lower\n", QStringLiteral("vk2"), QStringLiteral("vk2 lower")},
        SearchCase{"TwoSpacesSearchedLikeAnyText", "G x\n  two spaces\n", QStringLiteral("  "),
                   QStringLiteral("  two spaces")},
        SearchCase{"EmptyFile", "", QStringLiteral("G"), {}},
        SearchCase{"OneByteFile", "G", QStringLiteral("G"), QStringLiteral("G")},
        SearchCase{"ShortLineFoundByAShorterText", "K\nKA second\n", QStringLiteral("K"), QStringLiteral("K")},
        SearchCase{"ShortLineNotFoundByALongerText", "K\nKA second\n", QStringLiteral("KA"),
                   QStringLiteral("KA second")},
        SearchCase{"CrLfLinesEndBeforeTheCr", "W1AW Newington\r\nW2 x\r\n", QStringLiteral("W1AW"),
                   QStringLiteral("W1AW Newington")},
        SearchCase{"Line7000IsFound", manyLines(7000, "ZZ7000 last\n"), QStringLiteral("ZZ7000"),
                   QStringLiteral("ZZ7000 last")},
        SearchCase{"Line7001IsNeverFound", manyLines(7001, "ZZ7001 late\n"), QStringLiteral("ZZ7001"), {}},
        SearchCase{"LineOf161ShowsItsFirst160", (k160 + QStringLiteral("Y\n")).toUtf8(), QStringLiteral("LONG"), k160},
        SearchCase{"LongUtf8LineIsCutByCharacters",
                   (QStringLiteral("OH ") + QString(300, QChar(0x20AC)) + u'\n').toUtf8(), QStringLiteral("OH"),
                   QStringLiteral("OH ") + QString(157, QChar(0x20AC))},
        SearchCase{"SingleByteEncodedLine", QByteArray("OZ K\xF8" "benhavn\n"), QStringLiteral("OZ"),
                   QStringLiteral("OZ K") + QChar(0x00F8) + QStringLiteral("benhavn")}),
    [](const auto &info) { return std::string(info.param.name); });

// Separates a missing file from a loaded one: load() returns false and the earlier entries can
// still be searched. Entries 1 and 7000 can be read before any load and are empty.
TEST(PrefixTable, StartsEmptyAndAMissingFileLeavesItAsItIs) {
    QTemporaryDir dir;
    PrefixEntries table;
    EXPECT_EQ(table.search(QStringLiteral("G")), 0);
    EXPECT_TRUE(table.entry(1).line.isEmpty());
    EXPECT_TRUE(table.entry(7000).heads[7].isEmpty());

    const QString path = dir.filePath(QStringLiteral("prefix.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("G Britain\nF France\n");
    f.close();
    ASSERT_TRUE(table.load(path));
    // The table was filled from this very path, so the second load shows that a vanished file does
    // not wipe what is held.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(table.load(path));
    EXPECT_EQ(table.search(QStringLiteral("F")), 2);
}

TEST(PrefixTable, ALoadOverwritesEveryEntry) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefix.txt"));
    // The QFile is local to the lambda, so it is closed and flushed on return, before the next
    // load reads the path.
    auto write = [&](const QByteArray &b) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    };
    PrefixEntries table;
    write("G Britain\nF France\nI Italy\n");
    ASSERT_TRUE(table.load(path));
    write("D Germany\n");
    ASSERT_TRUE(table.load(path));
    EXPECT_EQ(table.search(QStringLiteral("D")), 1);
    EXPECT_EQ(table.search(QStringLiteral("F")), 0) << "entries past the end of the file are emptied";
    EXPECT_EQ(table.search(QStringLiteral("I")), 0);
    const PrefixEntry &e = table.entry(1);
    // heads[k] holds the first k + 1 characters of the line. For "D Germany" heads[0] is "D",
    // heads[1] is "D " with the space counted, and heads[7] is the eight characters "D German".
    EXPECT_EQ(e.heads[0], QStringLiteral("D"));
    EXPECT_EQ(e.heads[1], QStringLiteral("D "));
    EXPECT_EQ(e.heads[7], QStringLiteral("D German"));
}

// Something that exists under the list's name but is no regular file makes load() throw, unlike a
// missing file, for which it returns false. The size measure does not throw in these cases; it
// gives -1, the same value as for a missing file.
TEST(PrefixTable, AListThatCannotBeReadIsAnErrorAndKeepsTheTable) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("prefix.txt"));
    ASSERT_TRUE(QDir().mkdir(folder));
    PrefixEntries table;
    EXPECT_THROW(table.load(folder), AppError);
    EXPECT_EQ(MeasureListFile(folder), -1);

    const QString fifo = dir.filePath(QStringLiteral("mylist.txt"));
    // Opening a pipe for reading normally blocks until a writer opens the other end, and this test
    // has no writer. A load that opened it would hang here instead of failing.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_THROW(table.load(fifo), AppError) << "a pipe is refused before it is opened, so nothing waits";
    EXPECT_EQ(MeasureListFile(fifo), -1);
}

// -1 stands for a missing file, which keeps it apart from a real size; the single byte written
// here measures 1.
TEST(PrefixSizeMeasure, SizeInBytesOrMinusOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefix.txt"));
    EXPECT_EQ(MeasureListFile(path), -1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("G");
    f.close();
    EXPECT_EQ(MeasureListFile(path), 1);
}

// One size check: the size held as text before it, the new measure, the text expected afterwards
// and whether the list is to be loaded again.
struct SizeStep {
    QString stored;
    qint32 measured;
    QString storedAfter;
    bool reload;
};

class PrefixSizeCheck : public ::testing::TestWithParam<SizeStep> {};

TEST_P(PrefixSizeCheck, StoresTheMeasureAndReloadsOnlyOnAChange) {
    const SizeStep &s = GetParam();
    // ListSizeChanged rewrites its first argument, so it works on a copy. The call has to come
    // before the comparison with storedAfter.
    QString stored = s.stored;
    EXPECT_EQ(ListSizeChanged(stored, s.measured), s.reload);
    EXPECT_EQ(stored, s.storedAfter);
}

// The measure is stored in all cases, and a reload follows when it differs from the stored text,
// unless that text is "1". So "500" with 502 gives "502" and a reload, while "1" with 40 gives
// "40" and none. The last row shows the way back: shrinking from 40 to 1 byte reloads, but leaves
// "1" behind, so the next change of size is only measured.
INSTANTIATE_TEST_SUITE_P(
    Steps, PrefixSizeCheck,
    ::testing::Values(SizeStep{QStringLiteral("1"), 500, QStringLiteral("500"), false},  // first check
                      SizeStep{QStringLiteral("500"), 500, QStringLiteral("500"), false},
                      SizeStep{QStringLiteral("500"), 502, QStringLiteral("502"), true},
                      SizeStep{QStringLiteral("500"), -1, QStringLiteral("-1"), true},  // the file went away
                      SizeStep{QStringLiteral("-1"), 20, QStringLiteral("20"), true},   // and came back
                      // A 1-byte file keeps "1", which always reads as "nothing measured".
                      SizeStep{QStringLiteral("1"), 1, QStringLiteral("1"), false},
                      SizeStep{QStringLiteral("1"), 40, QStringLiteral("40"), false},
                      SizeStep{QStringLiteral("40"), 1, QStringLiteral("1"), true}));

}  // namespace

namespace {

// The shipped list, searched as a user searches it: the prefixes heard on the air find the
// place they stand for, and the series lines are still found where no amateur form refines
// them.
struct ShippedCase {
    // Read as Latin-1 for the search, and also printed to identify the case when it fails.
    const char *typed;
    // Compared with startsWith, so a line may gain words at its end without failing. The spaces
    // after the prefix are part of the comparison.
    const char *shownStart;  // the start of the line shown
};

std::ostream &operator<<(std::ostream &os, const ShippedCase &c) {
    return os << c.typed;
}

// The table lives as long as the suite, not the single test. The cases only look entries up, so
// one load serves them all; a case that loaded another file would disturb those after it.
class ShippedList : public ::testing::TestWithParam<ShippedCase> {
protected:
    static void SetUpTestSuite() {
        table = new PrefixEntries;
        // The source folder comes from the environment at run time. The result is kept, and each
        // case asserts it, so a failed load is reported as such and not as a missing prefix.
        loaded = table->load(qEnvironmentVariable("SENTREL_SOURCE_DIR") + QStringLiteral("/data/prefix.txt"));
    }
    static void TearDownTestSuite() {
        delete table;
        table = nullptr;
    }
    static inline PrefixEntries *table = nullptr;
    static inline bool loaded = false;
};

TEST_P(ShippedList, FindsWhatAmateursType) {
    ASSERT_TRUE(loaded);
    const ShippedCase &c = GetParam();
    const int found = table->search(QString::fromLatin1(c.typed));
    ASSERT_GT(found, 0) << "No match found";
    EXPECT_TRUE(table->entry(found).line.startsWith(QString::fromUtf8(c.shownStart)))
        << table->entry(found).line.toStdString();
}

// The padding in the expected text tells a prefix's own line from a longer one. "K    United
// States" must come before KH6 and other lines that begin with K, since the first match wins. The
// same holds for KH, which has to find its series line and not Hawaii.
INSTANTIATE_TEST_SUITE_P(
    Searches, ShippedList,
    ::testing::Values(
        ShippedCase{"W1", "W1   United States, call area 1: Connecticut"},
        ShippedCase{"K1", "K1   United States, call area 1"},
        ShippedCase{"N6", "N6   United States, call area 6: California"},
        ShippedCase{"AA4", "AA4  United States, call area 4"},
        ShippedCase{"W0", "W0   United States, call area 0: Colorado"}, ShippedCase{"KH6", "KH6  Hawaii"},
        ShippedCase{"AL7", "AL7  Alaska"}, ShippedCase{"K", "K    United States"},
        ShippedCase{"G4", "G4   England"}, ShippedCase{"M0", "M0   England"},
        ShippedCase{"2E0", "2E0  England"}, ShippedCase{"GM", "GM   Scotland"},
        ShippedCase{"MM0", "MM0  Scotland"}, ShippedCase{"GW4", "GW4  Wales"},
        ShippedCase{"GI3", "GI3  Northern Ireland"}, ShippedCase{"GJ", "GJ   Jersey"},
        ShippedCase{"GU0", "GU0  Guernsey"}, ShippedCase{"MD", "MD   Isle of Man"},
        ShippedCase{"F5", "F5   France"}, ShippedCase{"I2", "I2   Italy"}, ShippedCase{"DL1", "DL1  Germany"},
        ShippedCase{"DA0", "DA0  Germany"}, ShippedCase{"DR9", "DR9  Germany"},
        ShippedCase{"JA1", "JA1  Japan, call area 1 (Kanto)"},
        ShippedCase{"JH8", "JH8  Japan, call area 8: Hokkaido"},
        ShippedCase{"JA0", "JA0  Japan, call area 0"}, ShippedCase{"VE3", "VE3  Canada: Ontario"},
        ShippedCase{"VA7", "VA7  Canada: British Columbia"}, ShippedCase{"VE9", "VE9  Canada: New Brunswick"},
        ShippedCase{"VO1", "VO1  Canada: Newfoundland"}, ShippedCase{"VY0", "VY0  Canada: Nunavut"},
        ShippedCase{"VK2", "VK2  Australia: New South Wales"},
        ShippedCase{"VK8", "VK8  Australia: Northern Territory"},
        // A series is still found as a series; no amateur form shadows it.
        ShippedCase{"JH", "JH   Japan (JAA-JSZ)"}, ShippedCase{"VK", "VK   Australia (VHA-VNZ)"},
        ShippedCase{"DL", "DL   Germany (DAA-DRZ)"},
        ShippedCase{"KH", "KH   United States of America (KAA-KZZ)"}, ShippedCase{"ON", "ON   Belgium"},
        ShippedCase{"EA", "EA   Spain"}, ShippedCase{"ZS", "ZS   South Africa"}));

// Every prefix is in capitals (a search is found only by its upper-case form), and the list
// stays within what the recorder reads.
TEST(ShippedListFile, HoldsOneEntryALineInCapitalsWithinTheLimits) {
    QFile f(qEnvironmentVariable("SENTREL_SOURCE_DIR") + QStringLiteral("/data/prefix.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A file that ends in a newline yields one empty piece after it, so three finished lines give
    // four pieces. The limit below counts that piece too.
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_LT(lines.size(), kPrefixEntries);
    // Starts at 1 because the first line is the list's explanation, which is in lower case on
    // purpose and would fail the capitals check.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (line.isEmpty())
            continue;
        EXPECT_LE(line.size(), kPrefixLineCut) << line.toStdString();
        // Without a space indexOf gives -1, and left(-1) returns the whole line, so a bare prefix
        // is still checked. A line that starts with a space gives an empty prefix and fails.
        const QString prefix = line.left(line.indexOf(u' '));
        EXPECT_FALSE(prefix.isEmpty()) << line.toStdString();
        // Digits are unchanged by toUpper, so "2E0" passes while "vk2" would not.
        EXPECT_EQ(prefix, prefix.toUpper()) << line.toStdString();
    }
}

}  // namespace
