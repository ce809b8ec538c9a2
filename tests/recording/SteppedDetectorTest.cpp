// SPDX-License-Identifier: GPL-3.0-or-later
// The detector's timers on the sound's own clock (sentrel-vox, offline and --live): when each
// ticks, and which ticks begin and end the log's rows, as the window's timers would.
#include "recording/BurstDetector.h"
#include "recording/SteppedDetector.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One timer on its own: what its next tick is after a series of starts and stops.
TEST(SteppedDetectorTimer, TicksAtItsStartPlusWholeIntervalsAndKeepsItsRhythmOnlyWithinOneMs) {
    struct Step {
        char op;  // 's' start, 'x' stop, 't' tick (the owner moves `last` to the tick's ms)
        qint64 at;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        qint64 due;  // -1: not running
    };
    const Case cases[] = {
        {"started", {{'s', 5}}, 21},
        {"ticked", {{'s', 5}, {'t', 21}}, 37},
        {"a second start changes nothing", {{'s', 5}, {'s', 9}}, 21},
        {"stopped", {{'s', 5}, {'x', 9}}, -1},
        {"stopped and started in one ms keeps its rhythm", {{'s', 5}, {'x', 9}, {'s', 9}}, 21},
        {"stopped and started a ms later starts afresh", {{'s', 5}, {'x', 9}, {'s', 10}}, 26},
        {"after a tick, stopped and started in that ms", {{'s', 5}, {'t', 21}, {'x', 21}, {'s', 21}}, 37},
        {"a stop of a stopped timer is not remembered", {{'s', 5}, {'x', 9}, {'x', 12}, {'s', 12}}, 28},
    };
    for (const Case &c : cases) {
        SteppedDetector::Timer t{16};
        for (const Step &s : c.steps) {
            if (s.op == 's')
                t.start(s.at);
            else if (s.op == 'x')
                t.stop(s.at);
            else
                t.last = s.at;
        }
        if (c.due < 0)
            EXPECT_FALSE(t.active) << c.name;
        else
            EXPECT_EQ(t.due(), c.due) << c.name;
    }
}

// A recording of scripted levels stepped as sentrel-vox steps it: every due ms, one round.
class Stepped : public ::testing::Test {
protected:
    Stepped() {
        d.level = [this] {
            ++levelReads;
            return levelAt(now);
        };
        d.trigger = [] { return 10; };
        d.armed = [] { return true; };
        d.recording = [] { return true; };
        d.logging = [] { return true; };
        d.finishText = [] { return QStringLiteral("0:01.000"); };
        d.burstStart = [this] { events.push_back("start@" + std::to_string(now)); };
        d.burstEnd = [this] { events.push_back("end@" + std::to_string(now)); };
    }
    void stepTo(qint64 until) {
        for (now = timers.nextDue(); now <= until; now = timers.nextDue())
            timers.tickDue();
    }
    // Loud from 30 to 99 ms and from 200 ms on; quiet otherwise.
    static int levelAt(qint64 ms) { return (ms >= 30 && ms < 100) || ms >= 200 ? 50 : 0; }

    BurstDetector d;
    qint64 now = 0;
    int levelReads = 0;
    std::vector<std::string> events;
    std::vector<qint64> posTicks;
    std::function<void()> onPos;
    SteppedDetector timers{d, now, [this] {
                               posTicks.push_back(now);
                               if (onPos)
                                   onPos();
                           }};
};

TEST_F(Stepped, RowsBeginAndEndOnTheTicksTheWindowWouldGive) {
    timers.reset(16);
    timers.startRecording();
    stepTo(300);
    // DetectSignal (from 0, every 16 ms) hears quiet at 16 and arms the end timer (32, 48...);
    // at 32 it hears the sound and arms the start timer, which begins the row at 48 and stops
    // DetectSignal. The end timer, already running, keeps its rhythm and ends the row at 112,
    // the first quiet tick; the start timer starts afresh there (128, 144...) and begins the
    // next row at 208, where the end timer, stopped since 112, starts afresh (224...).
    EXPECT_EQ(events, (std::vector<std::string>{"start@48", "end@112", "start@208"}));
    EXPECT_FALSE(timers.detectSignal.active);
    EXPECT_FALSE(timers.startTime1.active);
    EXPECT_EQ(timers.endTime1.due(), 304);
    // The recorded-time timer ticks every 100 ms from 0, whatever the others do.
    EXPECT_EQ(posTicks, (std::vector<qint64>{100, 200, 300}));
}

TEST_F(Stepped, ATimerStoppedByAnEarlierTickOfTheRoundDoesNotTick) {
    // The recorded-time timer ticks first in a round; its first tick stops the detector's
    // first timer, due in the same millisecond, which then must not tick (read the level).
    timers.reset(16);
    timers.pos.interval = 16;
    timers.startRecording();
    onPos = [this] { timers.detectSignal.stop(now); };
    stepTo(100);
    EXPECT_EQ(levelReads, 0);
    EXPECT_EQ(posTicks.front(), 16);
    EXPECT_TRUE(events.empty());
}

}  // namespace
