// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/LogText.h"

#include <gtest/gtest.h>

// Covers the text helpers beneath the log files, without touching the disk: deriving a log's path
// from a recording's name, converting between Unicode and the single-byte log encoding, and
// splitting log text into lines. Path and line cases are tables fed to parameterised tests; the
// encoding is checked against literal bytes and by a round trip of all byte values.
struct ExtCase {
    const char *path;
    const char *expected;
    friend void PrintTo(const ExtCase &c, std::ostream *os) { *os << '"' << c.path << '"'; }
};

class ChangeFileExtTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(ChangeFileExtTest, ReplacesOrAppends) {
    EXPECT_EQ(ChangeFileExt(QString::fromUtf8(GetParam().path), QStringLiteral(".log")),
              QString::fromUtf8(GetParam().expected));
}

// Only the last extension goes, so "take.wav.wav" becomes "take.wav.log". A dot in a folder name
// is no extension, a bare trailing dot is replaced, and a name without one gets the extension
// appended.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeFileExtTest,
    ::testing::Values(ExtCase{"05Mar2004-153012", "05Mar2004-153012.log"},
                      ExtCase{"/home/u/take.wav", "/home/u/take.log"},
                      ExtCase{"/home/u/take.wav.wav", "/home/u/take.wav.log"},
                      ExtCase{"/home/u/take.log", "/home/u/take.log"},
                      ExtCase{"/home/u.v/take", "/home/u.v/take.log"},
                      ExtCase{"/home/u/take.", "/home/u/take.log"}, ExtCase{"", ".log"}));

TEST(LogEncoding, SingleByteWindows1252) {
    const QString text = QString::fromUtf8("Café – “net” €5 ÿ ✓ 😀");
    const QByteArray bytes = EncodeLogText(text);
    // The literal is split after \x80 because a hex escape would swallow the following 5. The
    // check mark and the emoji have no byte in Windows-1252 and become one "?" each, although the
    // emoji takes two UTF-16 units.
    EXPECT_EQ(bytes, QByteArray("Caf\xE9 \x96 \x93net\x94 \x80"
                                "5 \xFF ? ?"));
    EXPECT_EQ(DecodeLogText(bytes), QString::fromUtf8("Café – “net” €5 ÿ ? ?"));
}

// This includes zero and the few values that Windows-1252 leaves unassigned, so rewriting a log
// that holds odd bytes does not alter them.
TEST(LogEncoding, EveryByteReadsBackUnchanged) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    EXPECT_EQ(EncodeLogText(DecodeLogText(all)), all);
}

struct LinesCase {
    const char *name;
    const char *text;
    QStringList lines;
    friend void PrintTo(const LinesCase &c, std::ostream *os) { *os << c.name; }
};

class SplitLogLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(SplitLogLinesTest, Lines) {
    EXPECT_EQ(SplitLogLines(QString::fromLatin1(GetParam().text)), GetParam().lines);
}

// A line end closes a line and does not open another: "H\r\n\r\n" is two lines, not three. Text
// after the last line end still counts as a line.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitLogLinesTest,
    ::testing::Values(LinesCase{"empty", "", {}},
                      LinesCase{"header and empty line", "H\r\n\r\n", {"H", ""}},
                      LinesCase{"incomplete last row", "H\r\n\r\na,  ", {"H", "", "a,  "}},
                      LinesCase{"lone line feeds and returns", "a\nb\rc", {"a", "b", "c"}}),
    [](const auto &info) {
        // googletest allows only letters, digits and underscores in these names, hence the
        // replaced blanks.
        return QString::fromLatin1(info.param.name).replace(u' ', u'_').toStdString();
    });
