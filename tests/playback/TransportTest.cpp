// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Transport.h"

#include <gtest/gtest.h>

// Checks the arithmetic behind winding and the time display, with no player or window involved.
// Tables feed single calls of SeekStep and SplitLedTime, while hold() chains SeekStep calls to
// show what a held button does over many ticks. The last test passes one PlayShownTime through
// successive DrawTimeUpdates calls, so their order matters: each result depends on what the call
// before it left there.
struct SeekCase {
    const char *name;
    qint64 position, length;
    SeekDirection direction;
    qint64 expected;
    // GoogleTest finds this friend by argument-dependent lookup and prints the name in a failure
    // instead of the raw bytes of the struct.
    friend void PrintTo(const SeekCase &c, std::ostream *os) { *os << c.name; }
};

class SeekStepTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SeekStepTest, OneTick) {
    const SeekCase &c = GetParam();
    EXPECT_EQ(SeekStep(c.position, c.length, c.direction), c.expected);
}

constexpr auto Fwd = SeekDirection::Forward;
constexpr auto Back = SeekDirection::Back;

// The expected values come from cutting the position down to its whole second, then moving 2500
// ms. So 10300 becomes 10000 and goes to 12500 or 7500, and 2999 becomes 2000, which would go
// below 0 and stops there. A forward result equal to the length already counts as past the end:
// 57000 + 2500 = 59500 gives 59500 - 2500 = 57000.
INSTANTIATE_TEST_SUITE_P(
    Table, SeekStepTest,
    ::testing::Values(
        SeekCase{"forward from the last whole second", 10300, 60000, Fwd, 12500},
        SeekCase{"forward from the start", 0, 60000, Fwd, 2500},
        SeekCase{"back from the last whole second", 10300, 60000, Back, 7500},
        SeekCase{"back near the start stops at 0", 1900, 60000, Back, 0},
        SeekCase{"back from 0", 0, 60000, Back, 0},
        SeekCase{"back to exactly 0", 2999, 60000, Back, 0},
        SeekCase{"forward landing in the last 2.5 s", 57600, 60000, Fwd, 59500},
        SeekCase{"forward past the end goes 2.5 s before it", 58000, 60000, Fwd, 57500},
        SeekCase{"forward exactly onto the end", 57000, 59500, Fwd, 57000},
        SeekCase{"forward in a file shorter than 2.5 s", 400, 2000, Fwd, 0},
        SeekCase{"forward in a file of exactly 2.5 s", 0, 2500, Fwd, 0},
        SeekCase{"forward in an empty file", 0, 0, Fwd, 0}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique, so two cases may not differ in punctuation alone.
        std::string s = info.param.name;
        for (char &ch : s)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

// Holding an arrow button: the timer ticks every kSeekTimerIntervalMs and the player plays on
// for that long between two ticks.
std::vector<qint64> hold(qint64 from, qint64 length, SeekDirection d, int ticks) {
    std::vector<qint64> positions;
    qint64 p = from;
    for (int i = 0; i < ticks; ++i) {
        // The position is recorded before the playing time is added, so the results hold the jump
        // targets and not where the next tick begins.
        p = SeekStep(p, length, d);
        positions.push_back(p);
        p += kSeekTimerIntervalMs;
    }
    return positions;
}

TEST(Winding, HoldingForwardNeverReachesTheEndAndSettlesInItsLast2500Ms) {
    for (qint64 length : {60000, 60500, 61234, 3000}) {
        SCOPED_TRACE(length);
        const auto positions = hold(0, length, Fwd, 200);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            EXPECT_LT(positions[i], length);
            // Only the last ten ticks are checked, when the winding has long reached the end. At
            // 60000 ms it then alternates between 57500 and 59500.
            if (i >= positions.size() - 10) {
                EXPECT_GE(positions[i], length - 2500);
            }
        }
    }
    // When the length is 2.5 s past a whole second, the position stays 2.5 s before the end.
    const auto settled = hold(0, 60500, Fwd, 100);
    // From 58000 the next tick is cut back to 58000, aims at 60500, which is the length, and lands
    // on 58000 again.
    EXPECT_EQ(settled.back(), 58000);
    EXPECT_EQ(settled[settled.size() - 2], 58000);
}

TEST(Winding, HoldingForwardStepsTwoSecondsPerTick) {
    const auto positions = hold(10300, 600000, Fwd, 4);
    // Two seconds, not 2.5, because each tick first drops the odd half second: 12500 plus the
    // interval is cut to 12000, then becomes 14500. This holds while the interval is below 500 ms.
    EXPECT_EQ(positions, (std::vector<qint64>{12500, 14500, 16500, 18500}));
}

TEST(Winding, HoldingBackStepsThreeSecondsPerTickAndStopsAt0) {
    const auto positions = hold(10300, 60000, Back, 6);
    // Backwards the dropped half second adds to the step: 7500 is cut to 7000 and becomes 4500.
    EXPECT_EQ(positions, (std::vector<qint64>{7500, 4500, 1500, 0, 0, 0}));
}

TEST(Winding, ShortFileStaysAt0) {
    for (qint64 p : hold(1000, 2400, Fwd, 20))
        EXPECT_EQ(p, 0);
}

struct SplitCase {
    qint64 ms;
    LedTime expected;
    friend void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.ms << " ms"; }
};

class SplitLedTimeTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLedTimeTest, Fields) {
    const LedTime t = SplitLedTime(GetParam().ms);
    EXPECT_EQ(t.hours, GetParam().expected.hours);
    EXPECT_EQ(t.minutes, GetParam().expected.minutes);
    EXPECT_EQ(t.seconds, GetParam().expected.seconds);
}

// Milliseconds are cut off, never rounded up, hours run on past 24 (90061001 ms is 25:01:01), and
// a negative time shows as zero.
INSTANTIATE_TEST_SUITE_P(Table, SplitLedTimeTest,
                         ::testing::Values(SplitCase{3725700, {1, 2, 5}}, SplitCase{0, {0, 0, 0}},
                                           SplitCase{999, {0, 0, 0}}, SplitCase{1000, {0, 0, 1}},
                                           SplitCase{59999, {0, 0, 59}},
                                           SplitCase{3599999, {0, 59, 59}},
                                           SplitCase{36000000, {10, 0, 0}},
                                           SplitCase{90061001, {25, 1, 1}},
                                           SplitCase{-5, {0, 0, 0}}));

TEST(PlaySlider, MovesInWholeSeconds) {
    EXPECT_EQ(PlaySliderPosition(3725700), 3725000);
    EXPECT_EQ(PlaySliderPosition(999), 0);
    EXPECT_EQ(PlaySliderPosition(1000), 1000);
}

TEST(DrawTime, RedrawsOnlyTheFieldsThatChanged) {
    // A fresh PlayShownTime must differ from the first time drawn in each field, or the first call
    // would leave a field out.
    PlayShownTime shown;
    LedUpdates u = DrawTimeUpdates(3725700, shown);
    EXPECT_EQ(u.hh, std::optional<quint16>(1));
    EXPECT_EQ(u.mm, std::optional<quint16>(2));
    EXPECT_EQ(u.ss, std::optional<quint16>(5));
    EXPECT_EQ(shown.PlayShownHours, 1);

    u = DrawTimeUpdates(3726100, shown);  // one second on
    EXPECT_FALSE(u.hh.has_value());
    EXPECT_FALSE(u.mm.has_value());
    EXPECT_EQ(u.ss, std::optional<quint16>(6));

    u = DrawTimeUpdates(3726999, shown);  // same second
    // An optional tests true when it holds a value, even 0, so this checks that no field is
    // redrawn at all.
    EXPECT_FALSE(u.hh || u.mm || u.ss);

    u = DrawTimeUpdates(0, shown);  // back to the beginning
    EXPECT_EQ(u.hh, std::optional<quint16>(0));
    EXPECT_EQ(u.mm, std::optional<quint16>(0));
    EXPECT_EQ(u.ss, std::optional<quint16>(0));
}
