// SPDX-License-Identifier: GPL-3.0-or-later
// When a programmed event may be armed, and when its start and finish checks are met.
#include "automation/ProgrammedEvent.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// The dates are fixed, so no case depends on the day the test runs: yesterday is 9 June 2026 and
// tomorrow is 11 June.
const QDate kToday(2026, 6, 10);
const QDate kTomorrow = kToday.addDays(1);
const QDate kYesterday = kToday.addDays(-1);

// The table fills these fields by position. The dates and times alternate between start and finish
// with the same types, so a swapped pair still compiles and only changes what the case means.
struct ArmCase {
    const char *name;
    QDate startDate;
    QTime startTime;
    QDate finishDate;
    QTime finishTime;
    QTime now;  // today
    ArmingVerdict verdict;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ArmCase. Without it a failure would print the struct's raw bytes instead of the case name.
void PrintTo(const ArmCase &c, std::ostream *os) { *os << c.name; }

class Arming : public ::testing::TestWithParam<ArmCase> {};

TEST_P(Arming, RefusesOnlyAnEventThatCannotRun) {
    const ArmCase &c = GetParam();
    const EventSchedule s = EventSchedule::fromPickers(c.startDate, c.startTime, c.finishDate, c.finishTime);
    // The moment of arming is passed in as an argument, which lets a case place it to the
    // millisecond.
    const ArmingVerdict v = CheckArming(s, QDateTime(kToday, c.now));
    EXPECT_EQ(v, c.verdict);
    // Both sides are booleans: a refusal must come with a text for the user, and acceptance must
    // come with none.
    EXPECT_EQ(ArmingRefusalText(v).isEmpty(), c.verdict == ArmingVerdict::Accepted);
}

// FinishEqualToStart has pickers 800 ms apart within one second and is refused, while
// FinishOneSecondAfterStart has them only 200 ms apart across a second boundary and is accepted. A
// finish in the current second, 9:00:00 against 9:00:00.700, counts as passed. In BothWrong the
// finish at 7:00 precedes both the start and the present, and the verdict about the start takes
// precedence.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arming,
    ::testing::Values(
        ArmCase{"LaterToday", kToday, QTime(20, 0), kToday, QTime(21, 0), QTime(9, 0), ArmingVerdict::Accepted},
        // Pickers set at the same moment keep their milliseconds: the seconds decide.
        ArmCase{"FinishEqualToStart", kToday, QTime(20, 0, 0, 100), kToday, QTime(20, 0, 0, 900), QTime(9, 0),
                ArmingVerdict::FinishNotAfterStart},
        ArmCase{"FinishOneSecondAfterStart", kToday, QTime(20, 0, 0, 900), kToday, QTime(20, 0, 1, 100),
                QTime(9, 0), ArmingVerdict::Accepted},
        ArmCase{"FinishEarlierInTheDaySameDate", kToday, QTime(23, 0), kToday, QTime(1, 0), QTime(9, 0),
                ArmingVerdict::FinishNotAfterStart},
        ArmCase{"FinishAfterMidnight", kToday, QTime(23, 0), kTomorrow, QTime(1, 0), QTime(9, 0),
                ArmingVerdict::Accepted},
        ArmCase{"FinishDateBeforeStartDate", kTomorrow, QTime(1, 0), kToday, QTime(23, 0), QTime(9, 0),
                ArmingVerdict::FinishNotAfterStart},
        ArmCase{"StartPassedFinishAhead", kToday, QTime(8, 0), kToday, QTime(10, 0), QTime(9, 0),
                ArmingVerdict::Accepted},
        ArmCase{"FinishPassedToday", kToday, QTime(7, 0), kToday, QTime(8, 0), QTime(9, 0),
                ArmingVerdict::FinishPassed},
        ArmCase{"FinishPassedYesterday", kYesterday, QTime(20, 0), kYesterday, QTime(22, 0), QTime(9, 0),
                ArmingVerdict::FinishPassed},
        ArmCase{"FinishIsThisSecond", kToday, QTime(8, 0), kToday, QTime(9, 0, 0), QTime(9, 0, 0, 700),
                ArmingVerdict::FinishPassed},
        ArmCase{"FinishIsNextSecond", kToday, QTime(8, 0), kToday, QTime(9, 0, 1), QTime(9, 0, 0, 700),
                ArmingVerdict::Accepted},
        ArmCase{"BothWrong", kToday, QTime(8, 0), kToday, QTime(7, 0), QTime(9, 0),
                ArmingVerdict::FinishNotAfterStart}),
    [](const ::testing::TestParamInfo<ArmCase> &i) { return std::string(i.param.name); });

// Here the moment carries its own date, because the event under test crosses midnight and a time
// of day alone would be ambiguous.
struct CheckCase {
    const char *name;
    QDateTime now;
    bool startDue, finishDue;
};

void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class Checks : public ::testing::TestWithParam<CheckCase> {};

// An event from 23:59:30 today to 00:00:30 tomorrow.
TEST_P(Checks, AreMetFromTheirSecondOn) {
    const CheckCase &c = GetParam();
    // The picker milliseconds must not delay the start: the StartSecond case asks at 23:59:30.000,
    // 600 ms before the picked value, and still expects it to be due.
    const EventSchedule s = EventSchedule::fromPickers(kToday, QTime(23, 59, 30, 600), kTomorrow, QTime(0, 0, 30, 400));
    // The two checks are independent, and the start stays due after the finish has come, so a
    // caller can't read a due start as meaning that the event is still running.
    EXPECT_EQ(StartDue(s, c.now), c.startDue);
    EXPECT_EQ(FinishDue(s, c.now), c.finishDue);
}

// The first two cases have the right time of day on the wrong date, so a comparison of times alone
// would fail them. The missed seconds and DaysLater require a check that comes late to be met all
// the same, so a skipped timer tick loses neither the start nor the finish.
INSTANTIATE_TEST_SUITE_P(
    Cases, Checks,
    ::testing::Values(
        CheckCase{"StartTimeYesterday", QDateTime(kYesterday, QTime(23, 59, 30)), false, false},
        CheckCase{"FinishTimeToday", QDateTime(kToday, QTime(0, 0, 30)), false, false},
        CheckCase{"SecondBeforeStart", QDateTime(kToday, QTime(23, 59, 29, 999)), false, false},
        CheckCase{"StartSecond", QDateTime(kToday, QTime(23, 59, 30, 0)), true, false},
        CheckCase{"StartSecondMissed", QDateTime(kToday, QTime(23, 59, 31, 20)), true, false},
        CheckCase{"Midnight", QDateTime(kTomorrow, QTime(0, 0, 0)), true, false},
        CheckCase{"SecondBeforeFinish", QDateTime(kTomorrow, QTime(0, 0, 29, 999)), true, false},
        CheckCase{"FinishSecond", QDateTime(kTomorrow, QTime(0, 0, 30, 500)), true, true},
        CheckCase{"FinishSecondMissed", QDateTime(kTomorrow, QTime(0, 0, 32)), true, true},
        CheckCase{"DaysLater", QDateTime(kTomorrow.addDays(3), QTime(12, 0)), true, true}),
    [](const ::testing::TestParamInfo<CheckCase> &i) { return std::string(i.param.name); });

}  // namespace
