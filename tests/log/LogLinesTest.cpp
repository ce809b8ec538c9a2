// SPDX-License-Identifier: GPL-3.0-or-later
// The log window's lines held as bytes: read from a log they give exactly the lines the
// text reading gives, and any text appended comes back as it went in.
#include "log/LogCalls.h"
#include "log/LogLines.h"
#include "log/LogReading.h"
#include "log/LogText.h"

#include "platform/AppError.h"

#include <QFile>
#include <algorithm>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = "Date,       Time,      Start,     Finish,     Duration\r\n\r\n";

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray allHighBytes() {
    QByteArray b;
    for (int c = 0x80; c <= 0xFF; ++c)
        b.append(char(c));
    return b;
}

}  // namespace

TEST(LogWindowLines, HoldTheLinesThatTheTextReadingGives) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.log"));
    const QByteArray cases[] = {
        kHeader,
        kHeader + "d, t,  0:01.000,  0:02.000,   0:01.000\r\n",
        kHeader + "Activity: x\r\nd, t,  0:01.000,  ",  // a row still being written
        "Date,         Time,        Start,       Finish,      Duration\r\n\r\nActivity: y\r\n",
        kHeader + "a\rb\nc\r\n\n\r\r\n",                   // every line end, empty lines
        kHeader + "Activity: " + allHighBytes() + "\r\n",  // the whole upper half of the code page
        kHeader + "d, t,  0:01.000,  " + QByteArray(3 * kMaxLogLineBytes, 'x') + "\r\nafter\r\n",
        "H\n\n",
        "H\r\n",
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.left(120).toStdString());
        writeFile(path, bytes);
        QStringList expected;
        try {
            expected = LogWindowItems(path);
        } catch (const AppError &) {
            EXPECT_THROW(LogWindowLines(path), AppError);
            continue;
        }
        const LogLines lines = LogWindowLines(path);
        ASSERT_EQ(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines.at(i), expected[i]) << "line " << i;
        EXPECT_EQ(lines.toStringList(), expected);
    }
}

TEST(LogWindowLines, AMissingLogIsAnError) {
    QTemporaryDir dir;
    EXPECT_THROW(LogWindowLines(dir.filePath(QStringLiteral("none.log"))), AppError);
}

// Text added by the window (a row read back, "No log associated with this file") and text
// the log's encoding cannot hold both come back unchanged, in order, among empty lines.
TEST(LogLines, AppendedTextComesBackAsItWent) {
    const QStringList texts = {
        QStringLiteral("20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180"),
        QString(),
        QStringLiteral("Activity: caf\u00E9 \u20AC5 \u201Cquoted\u201D"),  // in the code page
        QStringLiteral("Activity: \u4E2D\u6587 \U0001F4FB"),               // outside it
        QString(),
        QStringLiteral("Activity: \u0081 kept as its own value"),
        QStringLiteral("No log associated with this file"),
    };
    LogLines one;
    for (const QString &t : texts)
        one.append(t);
    EXPECT_EQ(one.toStringList(), texts);
    EXPECT_EQ(LogLines::fromStrings(texts).toStringList(), texts);

    // Appending lines to lines keeps every line where it was, the ones held as text too.
    LogLines joined = LogLines::fromStrings(texts.mid(0, 4));
    joined.append(LogLines::fromStrings(texts.mid(4)));
    joined.append(LogLines::fromStrings(texts));
    EXPECT_EQ(joined.toStringList(), texts + texts);

    joined.clear();
    EXPECT_TRUE(joined.isEmpty());
    joined.append(QStringLiteral("\u4E2D"));
    EXPECT_EQ(joined.toStringList(), QStringList{QStringLiteral("\u4E2D")});
}

TEST(LogLines, FromLogBytesSkipsTheFirstLines) {
    const QByteArray bytes = "h\r\n\r\none\r\ntwo";
    EXPECT_EQ(LogLines::fromLogBytes(bytes).toStringList(), (QStringList{"h", "", "one", "two"}));
    EXPECT_EQ(LogLines::fromLogBytes(bytes, 2).toStringList(), (QStringList{"one", "two"}));
    EXPECT_TRUE(LogLines::fromLogBytes(bytes, 4).isEmpty());
    EXPECT_TRUE(LogLines::fromLogBytes(bytes, 9).isEmpty());
    EXPECT_TRUE(LogLines::fromLogBytes(QByteArray()).isEmpty());
}

TEST(LogLines, CallsReadFromThemAreTheCallsOfTheText) {
    const QStringList items = {
        QStringLiteral("Activity: Net control, check-in"),
        QStringLiteral("20/11/2002, 14:05:33,  0:05.120,  0:09.300,   0:04.180"),
        QStringLiteral("Activity: \u20AC"),
        QStringLiteral("20/11/2002, 14:06:00,  1:02:05.004,  1:02:06.000,   0:00.996"),
        QStringLiteral("damaged, row"),
        QStringLiteral("20/11/2002, 14:07:00,  1:03:00.000,  "),
    };
    const QVector<LogCall> calls = CallsOfLog(items);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(CallsOfLog(LogLines::fromStrings(items)), calls);
}

// ---- The calls read from the held bytes ------------------------------------------------------

namespace {

struct HeldCallsCase {
    const char *name;
    QList<QByteArray> lines;  // the log window's items, as bytes of the log
    QVector<LogCall> calls;   // what they hold
    friend void PrintTo(const HeldCallsCase &c, std::ostream *os) { *os << c.name; }
};

class HeldCalls : public ::testing::TestWithParam<HeldCallsCase> {};

LogCall call(int item, qint64 start, qint64 finish, const QString &date, const QString &time,
             const QString &stamp = {}) {
    return {item, start, finish, date, time, stamp};
}

}  // namespace

// The calls read from the bytes the window holds (all of them, where they start, and one
// item's) are the calls read from the lines as text.
TEST_P(HeldCalls, AreTheCallsOfTheText) {
    const HeldCallsCase &c = GetParam();
    QStringList text;
    for (const QByteArray &line : c.lines)
        text.append(DecodeLogText(line));
    const LogLines held = LogLines::fromLogBytes(c.lines.join("\r\n"));
    ASSERT_EQ(held.size(), c.lines.size());

    EXPECT_EQ(CallsOfLog(text), c.calls);
    EXPECT_EQ(CallsOfLog(held), c.calls);
    QVector<CallStart> starts;
    for (const LogCall &call : c.calls)
        starts.append({call.item, call.startMs});
    EXPECT_EQ(CallStartsOfLog(held), starts);
    for (int i = 0; i < held.size(); ++i) {
        const auto it = std::find_if(c.calls.cbegin(), c.calls.cend(),
                                     [i](const LogCall &call) { return call.item == i; });
        EXPECT_EQ(CallOfItem(held, i), it == c.calls.cend() ? LogCall{} : *it) << "item " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeldCalls,
    ::testing::Values(
        HeldCallsCase{"blanks_around_the_fields",
                      {"  16 Dec 2026 ,\t01:00:00 ,  0:05.120\t,  0:09.300 , 0:04.180",
                       "16 Dec 2026,01:00:00,0:10.000,0:11.000,0:01.000"},
                      {call(0, 5120, 9300, "16 Dec 2026", "01:00:00"),
                       call(1, 10000, 11000, "16 Dec 2026", "01:00:00")}},
        HeldCallsCase{"days_hours_minutes_seconds",
                      {"16/12/2026, 01:00:00, 1:02:03:04.005, 1:02:03:05.000, 0:00.995",
                       "16/12/2026, 01:00:01, 10:00:00.000, 99:59.999, 0:00.001"},
                      {call(0, 93784005, 93785000, "16/12/2026", "01:00:00"),
                       call(1, 36000000, 5999999, "16/12/2026", "01:00:01")}},
        HeldCallsCase{
            "rows_without_finish",
            {"16/12/2026, 01:00:00,  0:03.000,  ", "16/12/2026, 01:00:00,  0:04.000,",
             "16/12/2026, 01:00:00,  0:05.000, damaged, 0:01.000"},
            {call(0, 3000, -1, "16/12/2026", "01:00:00"), call(1, 4000, -1, "16/12/2026", "01:00:00"),
             call(2, 5000, -1, "16/12/2026", "01:00:00")}},
        HeldCallsCase{"damaged_rows_are_no_calls",
                      {"", "garbage", ",,,", "16/12/2026, 01:00:00, 0:01.000",
                       "16/12/2026, 01:00:00, 0:5.120, 0:06.000,", "16/12/2026, 01:00:00",
                       "16/12/2026, 0:01.000, 0:02.000", ", , 0:07.000, 0:08.000, 0:01.000"},
                      {call(7, 7000, 8000, "", "")}},
        HeldCallsCase{
            "stamps_belong_to_the_row_right_after_them",
            {"Activity: first", "Activity: second, with a comma", "d, t, 0:01.000, 0:02.000, 0:01.000",
             "Activity: lost", "damaged", "d, t, 0:03.000, 0:04.000, 0:01.000", "Activity:no blank",
             "d, t, 0:05.000, 0:06.000, 0:01.000", "activity: lower case, x, 0:07.000, 0:08.000, 0:01.000",
             "Activity: last, never followed"},
            {call(2, 1000, 2000, "d", "t", "second, with a comma"), call(5, 3000, 4000, "d", "t"),
             call(7, 5000, 6000, "d", "t"), call(8, 7000, 8000, "activity: lower case", "x")}},
        // The bytes of the log's encoding above 0x7F: a no-break space is a blank around a
        // field, an ellipsis (0x85) is not; letters and the euro sign are decoded.
        HeldCallsCase{"bytes_above_ascii",
                      {"Activity: caf\xe9 \x80 5",
                       "16 d\xe9"
                       "c 2026,\xa0"
                       "01:00:00\xa0, \xa0"
                       "0:01.000\xa0, 0:02.000, 0:01.000",
                       "16 d\xe9"
                       "c 2026, 01:00:00, \x85"
                       "0:03.000, 0:04.000, 0:01.000"},
                      {call(1, 1000, 2000, QStringLiteral("16 d\u00e9c 2026"), "01:00:00",
                            QStringLiteral("caf\u00e9 \u20ac 5"))}}),
    [](const auto &info) { return std::string(info.param.name); });

// A line that the log's encoding cannot hold is read as its text, between held bytes.
TEST(HeldCalls, LinesKeptAsTextAmongTheBytes) {
    LogLines held = LogLines::fromLogBytes("d, t, 0:01.000, 0:02.000, 0:01.000");
    held.append(QStringLiteral("Activity: \u4e2d"));
    held.append(QStringLiteral("d, t, 0:03.000, 0:04.000, 0:01.000"));
    held.append(QStringLiteral("d, \u4e2d, 0:05.000, 0:06.000, 0:01.000"));
    const QVector<LogCall> calls = CallsOfLog(held);
    EXPECT_EQ(calls, CallsOfLog(held.toStringList()));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[1].stamp, QStringLiteral("\u4e2d"));
    EXPECT_EQ(calls[2].time, QStringLiteral("\u4e2d"));
    EXPECT_EQ(CallOfItem(held, 2), calls[1]);
    EXPECT_EQ(CallOfItem(held, 3), calls[2]);
    EXPECT_EQ(CallOfItem(held, 1), LogCall{});
    EXPECT_EQ(CallOfItem(held, -1), LogCall{});
    EXPECT_EQ(CallOfItem(held, 4), LogCall{});
}

// Stepping over where the calls start goes where stepping over the calls goes.
TEST(HeldCalls, SteppingOverTheStartsIsSteppingOverTheCalls) {
    // Out of order as a damaged or edited log may be.
    const LogLines held = LogLines::fromLogBytes(
        "d, t, 0:01.000, 0:02.000, 0:01.000\n"
        "d, t, 0:06.000, 0:07.000, 0:01.000\n"
        "d, t, 0:03.000, 0:04.000, 0:01.000\n"
        "garbage\n"
        "d, t, 0:03.000, 0:05.000, 0:02.000");
    const QVector<LogCall> calls = CallsOfLog(held);
    const QVector<CallStart> starts = CallStartsOfLog(held);
    for (qint64 at : {0, 999, 1000, 2500, 3000, 4000, 6000, 9000}) {
        EXPECT_EQ(NextCallStart(starts, at), NextCall(calls, at)) << at;
        EXPECT_EQ(PreviousCallStart(starts, at), PreviousCall(calls, at)) << at;
    }
    EXPECT_EQ(NextCallStart({}, 0), -1);
    EXPECT_EQ(PreviousCallStart({}, 0), -1);
}
