// SPDX-License-Identifier: GPL-3.0-or-later
// The calls of a log: their offsets, stepping from call to call, the label track written and
// read back, and the timeline's bars and hours.
#include "log/ActivityTimeline.h"
#include "log/LogCalls.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

}  // namespace
// Stands between the two unnamed namespaces on purpose: GoogleTest finds PrintTo by
// argument-dependent lookup, which searches QString's own global namespace but not an unnamed one
// inside it. Moved into either block it would no longer be picked up, and failures would show
// strings in GoogleTest's generic form.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
namespace {

// Builds a finished row with the log's uneven blanks, such as "14/03/2026, 09:26:53,  0:00.000,
// 0:01.000,   0:01.000", so the offsets reach the reader with blanks in front. All five values go
// into a single arg() call, so a percent sign in one is not taken for a placeholder. Nothing here
// checks that the duration is finish minus start.
QString row(const char *date, const char *time, const char *start, const char *finish, const char *duration) {
    return QStringLiteral("%1, %2,  %3,  %4,   %5")
        .arg(QLatin1String(date), QLatin1String(time), QLatin1String(start), QLatin1String(finish),
             QLatin1String(duration));
}

}  // namespace

// ---- Offsets -------------------------------------------------------------------------------

struct OffsetCase {
    const char *field;
    qint64 ms;  // -1: no time
    // The quotes make leading and trailing blanks visible in a failure, which matters as several
    // cases differ only in them.
    friend void PrintTo(const OffsetCase &c, std::ostream *os) { *os << '"' << c.field << '"'; }
};

class ReadLogOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(ReadLogOffsetTest, Milliseconds) { EXPECT_EQ(ReadLogOffset(QString::fromLatin1(GetParam().field)), GetParam().ms); }

// Each field counts in its own unit: 1:02:05.004 is 3600000 + 2 * 60000 + 5004 = 3725004. Only the
// leading field may exceed its usual range, so 99:59.999 is a time while 1:60:00.000 and
// 1:24:00:00.000 are not. The upper limit is on the number of days: 106751991167 days alone would
// still fit a qint64, but not with a full day's time added, so 106751991166 is the largest count
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadLogOffsetTest,
    ::testing::Values(OffsetCase{"  0:05.120", 5120}, OffsetCase{"  12:34.008", 754008},
                      OffsetCase{"  1:02:05.004", 3725004}, OffsetCase{"  10:00:00.000", 36000000},
                      OffsetCase{"  2:03:04:05.006", 2 * 86400000LL + 3 * 3600000 + 4 * 60000 + 5006},
                      OffsetCase{"0:00.000", 0}, OffsetCase{"  0:75.000", -1},
                      OffsetCase{"  1:60:00.000", -1}, OffsetCase{"  1:24:00:00.000", -1},
                      OffsetCase{"  0:05.12", -1}, OffsetCase{"", -1}, OffsetCase{"Activity: x", -1},
                      OffsetCase{"  0:05.120x", -1},
                      // Leading minutes may pass 59, but have at most two digits; seconds two,
                      // milliseconds three; at most days, hours, minutes and seconds.
                      OffsetCase{"  99:59.999", 99 * 60000 + 59999}, OffsetCase{"  123:45.678", -1},
                      OffsetCase{"  0:5.120", -1}, OffsetCase{"  0:05.1200", -1}, OffsetCase{"0::05.120", -1},
                      OffsetCase{"  1:2:3:04.005", 86400000LL + 2 * 3600000 + 3 * 60000 + 4005},
                      OffsetCase{"  1:02:03:04:05.006", -1}, OffsetCase{" 0:05.120 \t", 5120},
                      OffsetCase{"  0:05.-12", -1}, OffsetCase{"  +0:05.120", -1},
                      // Days as many as leave the offset a number of milliseconds, with any
                      // leading zeros; more are no time, not a wrapped or cut number.
                      OffsetCase{"  0000000000000000000002:03:04:05.006",
                                 2 * 86400000LL + 3 * 3600000 + 4 * 60000 + 5006},
                      OffsetCase{"106751991166:23:59:59.999", 9223372036828799999LL},
                      OffsetCase{"106751991167:00:00:00.000", -1},
                      OffsetCase{"99999999999999999999:00:00:00.000", -1}, OffsetCase{":05.120", -1},
                      OffsetCase{".120", -1}, OffsetCase{"0:05.1.20", -1}, OffsetCase{"0:0 5.120", -1}));

// ---- The calls of a log ----------------------------------------------------------------------

TEST(CallsOfLog, RowsAreCallsWithTheirStampAndOtherLinesAreNot) {
    // Of these seven items 0, 2, 5 and 6 are calls. The first Activity line stands right before a
    // row and becomes its stamp; the second is followed by the garbage line, so the row at item 5
    // must not inherit it.
    const QStringList items{
        row("14/03/2026", "09:26:53", "0:00.000", "0:01.000", "0:01.000"),
        QStringLiteral("Activity: tower, runway 2"),
        row("14/03/2026", "09:30:00", "0:01.000", "0:02.500", "0:01.500"),
        QStringLiteral("Activity: never followed by a row"),
        QStringLiteral("garbage, line, without, a time"),
        row("14/03/2026", "09:31:10", "0:02.500", "0:03.000", "0:00.500"),
        QStringLiteral("14/03/2026, 09:40:00,  0:03.000,  "),  // closed during the burst
    };
    const QVector<LogCall> calls = CallsOfLog(items);
    // An assertion rather than an expectation, because the lines below index calls 0 to 3.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0], (LogCall{0, 0, 1000, "14/03/2026", "09:26:53", {}}));
    // The first number is the index among all items, here 2, not the call's place among the calls,
    // which is 1. The stamp is the text after "Activity: ", with its own comma kept.
    EXPECT_EQ(calls[1], (LogCall{2, 1000, 2500, "14/03/2026", "09:30:00", "tower, runway 2"}));
    EXPECT_EQ(calls[2].item, 5);
    EXPECT_TRUE(calls[2].stamp.isEmpty()) << "a stamp belongs only to the row right after it";
    // A row without a finish is still a call; its finish is held as -1.
    EXPECT_EQ(calls[3], (LogCall{6, 3000, -1, "14/03/2026", "09:40:00", {}}));
    // For an unfinished call the second argument, the length of the recording, serves as the end.
    // A length of 2000 lies before the start at 3000, so the start itself comes back and the call
    // has no negative length.
    EXPECT_EQ(CallEndMs(calls[3], 4200), 4200);
    EXPECT_EQ(CallEndMs(calls[3], 2000), 3000) << "never before its start";
}

struct StepCase {
    const char *name;
    qint64 position;
    // Indexes into the calls, not milliseconds or item numbers; -1 means there is no such call.
    int at, next, previous;
    friend void PrintTo(const StepCase &c, std::ostream *os) { *os << c.name; }
};

class CallSteps : public ::testing::TestWithParam<StepCase> {};

// Calls at 1000, 3000 and 6000 ms.
TEST_P(CallSteps, FromAPosition) {
    // Only the starts are set, since the expected answers follow from them alone: a position
    // belongs to the last call that started at or before it, even in a pause after that call.
    QVector<LogCall> calls(3);
    calls[0].startMs = 1000;
    calls[1].startMs = 3000;
    calls[2].startMs = 6000;
    const StepCase &c = GetParam();
    EXPECT_EQ(CallAtPosition(calls, c.position), c.at);
    EXPECT_EQ(NextCall(calls, c.position), c.next);
    EXPECT_EQ(PreviousCall(calls, c.position), c.previous);
}

// Next means strictly later, so at 3000 it is call 2, not the call starting there, and from the
// last call on it is -1. Previous means the call before the current one, not the current one's
// start: 4000 gives 0. It stops at the first call instead of giving -1, even from 200, where that
// call still lies ahead.
INSTANTIATE_TEST_SUITE_P(
    Table, CallSteps,
    ::testing::Values(StepCase{"before_the_first", 200, -1, 0, 0}, StepCase{"at_the_first_start", 1000, 0, 1, 0},
                      StepCase{"within_the_first", 2500, 0, 1, 0}, StepCase{"at_the_second_start", 3000, 1, 2, 0},
                      StepCase{"within_the_second", 4000, 1, 2, 0}, StepCase{"at_the_last_start", 6000, 2, -1, 1},
                      StepCase{"within_the_last", 9000, 2, -1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Previous falls back to call 0 only if there is one; with no calls it must give -1, or a caller
// would index an empty list. The plain TEST can share its name with the fixture because the
// parameterized suite is registered with its prefix, as Table/CallSteps.
TEST(CallSteps, NoCallsGoNowhere) {
    EXPECT_EQ(NextCall({}, 0), -1);
    EXPECT_EQ(PreviousCall({}, 0), -1);
}

// ---- Label track -----------------------------------------------------------------------------

TEST(LabelTrack, WrittenInSecondsAndReadBackAsTheLogHasIt) {
    // Holds the two things the track cannot take over as they are: a tab inside a stamp, which
    // would split the label since tabs separate the fields, and a last row without a finish.
    const QStringList items{
        row("14/03/2026", "09:26:53", "0:05.120", "0:09.300", "0:04.180"),
        QStringLiteral("Activity: tower\tcalls"),
        row("14/03/2026", "23:59:59", "1:02:05.004", "1:02:07.000", "0:01.996"),
        QStringLiteral("15/03/2026, 00:00:30,  1:02:07.000,  "),
    };
    const QVector<LogCall> calls = CallsOfLog(items);
    // 3729500 is the recording's length in milliseconds and becomes the end of the unfinished last
    // row.
    const QString text = LabelTrackText(calls, 3729500);
    EXPECT_EQ(text.section(u'\n', 0, 0), "5.120000\t9.300000\t14/03/2026 09:26:53");
    EXPECT_TRUE(text.endsWith(u'\n'));
    const QVector<TrackLabel> back = ReadLabelTrack(text);
    // The offsets survive the trip through seconds to the millisecond: 1:02:05.004 is 3725004
    // before and after. The stamp's tab has become a blank, and the newline at the end of the text
    // adds no empty fourth label.
    EXPECT_EQ(back, (QVector<TrackLabel>{{5120, 9300, "14/03/2026 09:26:53"},
                                         {3725004, 3727000, "14/03/2026 23:59:59 tower calls"},
                                         {3727000, 3729500, "15/03/2026 00:00:30"}}));
}

TEST(LabelTrack, BesideTheRecording) {
    EXPECT_EQ(LabelTrackPathFor("/rec/15Dec2026-203012.log"), "/rec/15Dec2026-203012.labels.txt");
}

// ---- Timeline --------------------------------------------------------------------------------

TEST(LogWallClock, ThisDesktopsFormsAndOthers) {
    const QLocale c = QLocale::c();
    const QDateTime expected(QDate(2026, 3, 14), QTime(9, 26, 53));
    // Day 14 cannot be a month, so the month-first form has only one valid reading and all four
    // must give the same moment.
    for (const char *date : {"14/03/2026", "2026-03-14", "14.03.2026", "03/14/2026"})
        EXPECT_EQ(ReadLogWallClock(QString::fromLatin1(date), "09:26:53", c), expected) << date;
    EXPECT_EQ(ReadLogWallClock("14/03/2026", "9:26:53 AM", c), expected);
    EXPECT_EQ(ReadLogWallClock("14/03/2026", "9:26:53 PM", c), expected.addSecs(12 * 3600));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Unlike the 14th, 4 March written the US way could also be read as 3 April, so here the
    // locale passed in has to decide.
    EXPECT_EQ(ReadLogWallClock(us.toString(QDate(2026, 3, 4), QLocale::ShortFormat), "09:26:53", us).date(),
              QDate(2026, 3, 4));
    EXPECT_FALSE(ReadLogWallClock("Datelbl2", "Timelbl2", c).isValid());
}

struct TimelineCase {
    const char *name;
    QStringList items;
    qint64 lengthMs;
    // Each bar is the item index, the start and the end. The index counts Activity lines too,
    // which is why the bars of quiet_hour_between are numbered 0, 2 and 3.
    QVector<TimelineBar> bars;
    // Each hour is its beginning and the number of calls that start in it.
    QVector<TimelineHour> hours;
    int unplaced;
    friend void PrintTo(const TimelineCase &c, std::ostream *os) { *os << c.name; }
};

class TimelineModel : public ::testing::TestWithParam<TimelineCase> {};

TEST_P(TimelineModel, BarsAndHours) {
    const TimelineCase &c = GetParam();
    ActivityTimeline t;
    // The length only matters for a row without a finish, so the cases whose rows are all complete
    // pass 0.
    t.setCalls(CallsOfLog(c.items), QLocale::c(), c.lengthMs);
    EXPECT_EQ(t.bars(), c.bars);
    EXPECT_EQ(t.hours(), c.hours);
    EXPECT_EQ(t.unplaced(), c.unplaced);
    // The empty case has no first or last hour to look at. Otherwise the span covers whole hours,
    // from the start of the first to the end of the last, not just from the first call to the
    // last.
    if (!c.hours.isEmpty()) {
        EXPECT_EQ(t.spanStart(), c.hours.first().hour);
        EXPECT_EQ(t.spanEnd(), c.hours.last().hour.addSecs(3600));
    }
}

QDateTime at(int day, int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s, ms)); }

// A bar starts at the row's wall clock and lasts as long as its offsets say: the unfinished row
// starts at 2000 of 62000 ms, so it runs 60 seconds, from 00:01:00 to 00:02:00. A call counts only
// in the hour it starts in: the one from 09:59:58 to 10:00:01 adds to 9, and the quiet hour 10 is
// still listed, with 0.
INSTANTIATE_TEST_SUITE_P(
    Logs, TimelineModel,
    ::testing::Values(
        TimelineCase{"empty", {}, 0, {}, {}, 0},
        TimelineCase{"one_call",
                     {row("14/03/2026", "09:26:53", "0:00.000", "0:04.180", "0:04.180")},
                     0,
                     {{0, at(14, 9, 26, 53), at(14, 9, 26, 57, 180)}},
                     {{at(14, 9, 0, 0), 1}},
                     0},
        TimelineCase{"quiet_hour_between",
                     {row("14/03/2026", "09:59:58", "0:00.000", "0:03.000", "0:03.000"),
                      QStringLiteral("Activity: later"),
                      row("14/03/2026", "11:15:00", "0:03.000", "0:04.000", "0:01.000"),
                      row("14/03/2026", "11:20:00", "0:04.000", "0:05.500", "0:01.500")},
                     0,
                     {{0, at(14, 9, 59, 58), at(14, 10, 0, 1)},
                      {2, at(14, 11, 15, 0), at(14, 11, 15, 1)},
                      {3, at(14, 11, 20, 0), at(14, 11, 20, 1, 500)}},
                     {{at(14, 9, 0, 0), 1}, {at(14, 10, 0, 0), 0}, {at(14, 11, 0, 0), 2}},
                     0},
        TimelineCase{"over_midnight_with_an_unfinished_row",
                     {row("14/03/2026", "23:59:00", "0:00.000", "0:02.000", "0:02.000"),
                      QStringLiteral("15/03/2026, 00:01:00,  0:02.000,  ")},
                     62000,
                     {{0, at(14, 23, 59, 0), at(14, 23, 59, 2)}, {1, at(15, 0, 1, 0), at(15, 0, 2, 0)}},
                     {{at(14, 23, 0, 0), 1}, {at(15, 0, 0, 0), 1}},
                     0},
        TimelineCase{"unreadable_dates_are_counted_not_drawn",
                     {row("Datelbl2", "Timelbl2", "0:00.000", "0:01.000", "0:01.000"),
                      row("14/03/2026", "09:00:00", "0:01.000", "0:02.000", "0:01.000")},
                     0,
                     {{1, at(14, 9, 0, 0), at(14, 9, 0, 1)}},
                     {{at(14, 9, 0, 0), 1}},
                     1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TimelineModel, ClickPlacesAndNarrowBars) {
    ActivityTimeline t;
    // Two hours, 09:00 to 11:00, drawn 720 wide: 6 pixels a minute.
    t.setCalls(CallsOfLog({row("14/03/2026", "09:30:00", "0:00.000", "0:01.000", "0:01.000"),
                           row("14/03/2026", "10:00:00", "0:01.000", "10:01.000", "10:00.000"),
                           row("14/03/2026", "10:00:10", "10:01.000", "10:02.000", "0:01.000")}),
               QLocale::c(), 0);
    // 09:30 is 30 minutes into the span, at 6 pixels a minute.
    EXPECT_DOUBLE_EQ(t.xOf(at(14, 9, 30, 0), 720), 180);
    // The bar is only a tenth of a pixel wide, at 180. With 3 as the last argument a click at 181
    // still finds it, while 184 is too far away.
    EXPECT_EQ(t.barAt(181, 720, 3), 0) << "a one-second bar is still clickable";
    EXPECT_EQ(t.barAt(184, 720, 3), -1);
    // The ten-minute call covers 360 to 420 and the call ten seconds later starts at 361, so both
    // lie under this click. At 400 only the long one is left, and 500 is past both.
    EXPECT_EQ(t.barAt(361, 720, 3), 2) << "the later bar is on top";
    EXPECT_EQ(t.barAt(400, 720, 3), 1);
    EXPECT_EQ(t.barAt(500, 720, 3), -1);
}
