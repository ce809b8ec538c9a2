// SPDX-License-Identifier: GPL-3.0-or-later
// The window's timers on the shared heartbeat, with the event loop running as in the program
// (no test stepping of the timers): sleeping timers wake when their tick can change something
// again, and what they keep is then as if every tick had run.
#include "support/CaptureBuffers.h"
#include "support/Events.h"
#include "support/FormFixture.h"
#include "support/WindowTimers.h"

#include "app/Heartbeat.h"
#include "platform/MixerBackend.h"
#include "recording/WaveIn.h"
#include "shell/Texts.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMSlider.h"

#include <QFile>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using capturebuffers::kBuffer;
using capturebuffers::loud;
using capturebuffers::quiet;

constexpr int kWaitMs = 3000;  // real time allowed for a wake-up that is due

QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2026, 3, 14), QTime(h, m, s, ms)); }

// ---- The heartbeat on its own, with plain timers and a clock of its own -----------------------

// A clock that moves only when told: its time of day and its steady time move together.
class ManualClock final : public Clock {
public:
    qint64 steady = 1000000;
    qint64 wall = QDateTime(QDate(2026, 3, 14), QTime(9, 59, 58)).toMSecsSinceEpoch();  // local time
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC).toLocalTime(); }
    qint64 nowMs() const override { return wall; }
    qint64 steadyMs() const override { return steady; }
    void advance(qint64 ms) {
        steady += ms;
        wall += ms;
    }
};

// Runs the beat for `ms` of the clock as the event loop would: the clock moves to each
// wake-up the heartbeat sets, which is then served.
void runBeats(Heartbeat &heart, ManualClock &clock, qint64 ms) {
    const qint64 end = clock.steady + ms;
    for (;;) {
        const qint64 wake = heart.nextWakeMs();
        if (wake < 0 || wake > end)
            break;
        clock.advance(std::max<qint64>(0, wake - clock.steady));
        heart.serve();
    }
    clock.advance(end - clock.steady);
}

// Timers due at the same beats share one wake-up and tick in the order they were added; the
// timers still read as running at their own interval.
TEST(Heartbeat, TimersDueTogetherShareAWakeUpInAdoptionOrder) {
    ManualClock clock;
    Heartbeat heart(clock);
    BeatTimer first, second;
    for (BeatTimer *t : {&first, &second})
        t->setInterval(16);
    heart.add(&first);
    heart.add(&second);
    QStringList ticks;
    QObject::connect(&first, &BeatTimer::timeout, [&] { ticks << QStringLiteral("first"); });
    QObject::connect(&second, &BeatTimer::timeout, [&] { ticks << QStringLiteral("second"); });
    second.start();
    clock.advance(5);
    first.start();
    const qint64 wakeups = heart.wakeups();
    runBeats(heart, clock, 320);
    EXPECT_TRUE(first.isActive());
    EXPECT_EQ(first.interval(), 16);
    const qsizetype rounds = ticks.count(QStringLiteral("first"));
    EXPECT_GE(rounds, 18);
    EXPECT_LE(heart.wakeups() - wakeups, rounds + 1) << "one wake-up for both";
    // Started a moment apart, they may begin a beat apart; from then on they tick together.
    for (qsizetype i = ticks.indexOf(QStringLiteral("first")); i + 1 < ticks.size(); i += 2)
        EXPECT_EQ(ticks.mid(i, 2), (QStringList{QStringLiteral("first"), QStringLiteral("second")})) << i;
}

// A timer ticks at its interval on average, from its start; stopped, it ticks no more, and a
// timer of its own that no heartbeat serves never ticks.
TEST(Heartbeat, TimersTickAtTheirIntervalWhileRunning) {
    ManualClock clock;
    Heartbeat heart(clock);
    BeatTimer timer, alone;
    timer.setInterval(100);
    alone.setInterval(16);
    heart.add(&timer);
    int ticks = 0, aloneTicks = 0;
    QObject::connect(&timer, &BeatTimer::timeout, [&] { ++ticks; });
    QObject::connect(&alone, &BeatTimer::timeout, [&] { ++aloneTicks; });
    runBeats(heart, clock, 1000);
    EXPECT_EQ(ticks, 0) << "not started";
    timer.start();
    alone.start();
    runBeats(heart, clock, 1000);
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 10);
    timer.stop();
    EXPECT_EQ(heart.nextWakeMs(), -1) << "nothing left to wake for";
    const int stoppedAt = ticks;
    runBeats(heart, clock, 1000);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_EQ(aloneTicks, 0);
    // Enabled as the described component sets it: enabling a running timer keeps its due time.
    timer.setEnabled(true);
    runBeats(heart, clock, 50);
    const qint64 due = heart.nextWakeMs();
    timer.setEnabled(true);
    EXPECT_EQ(heart.nextWakeMs(), due);
}

// A handler that waits in an event loop of its own (as a message box does) does not hold up
// the other timers.
TEST(Heartbeat, TimersTickWhileAHandlerWaitsInItsOwnEventLoop) {
    ManualClock clock;
    Heartbeat heart(clock);
    BeatTimer waiting, other;
    waiting.setInterval(16);
    other.setInterval(100);
    heart.add(&waiting);
    heart.add(&other);
    int otherTicks = 0;
    QObject::connect(&other, &BeatTimer::timeout, [&] { ++otherTicks; });
    QObject::connect(&waiting, &BeatTimer::timeout, [&] {
        waiting.stop();
        runBeats(heart, clock, 500);  // the handler's own event loop
    });
    other.start();
    waiting.start();
    runBeats(heart, clock, 100);
    EXPECT_FALSE(waiting.isActive());
    EXPECT_GE(otherTicks, 4) << "ticks while the handler waited";
}

// A program that nudges more often than its event loop runs (a handler busy between rounds,
// as the prefix search is) must not push a due tick back again and again: the timers keep
// their interval.
TEST(Heartbeat, FrequentNudgesDoNotHoldDueTicksBack) {
    ManualClock clock;
    Heartbeat heart(clock);
    BeatTimer timer;
    timer.setInterval(100);
    heart.add(&timer);
    int ticks = 0;
    QObject::connect(&timer, &BeatTimer::timeout, [&] { ++ticks; });
    timer.start();
    for (int i = 0; i < 100; ++i) {  // 1.1 s
        clock.advance(11);           // busy: the wake-up falls due meanwhile
        heart.nudge();      // and a nudge comes before the event loop runs again
        const qint64 wake = heart.nextWakeMs();
        if (wake >= 0 && wake <= clock.steady)
            heart.serve();
    }
    EXPECT_GE(ticks, 10) << "a 100 ms timer kept ticking between nudges 11 ms apart";
}

// A timer woken only by its own nudges sleeps through everyone else's; its own nudge, and a
// rule that stops saying idle, wake it for one tick.
TEST(Heartbeat, ATimerDeafToOtherNudgesWakesOnlyForItsOwn) {
    ManualClock clock;
    Heartbeat heart(clock);
    BeatTimer own, other;
    own.setInterval(16);
    other.setInterval(16);
    bool idle = true;
    heart.add(&own, Heartbeat::Rule::whileIdleUntilOwnNudge([&] { return idle; }));
    heart.add(&other, Heartbeat::Rule::onNudge());
    int ownTicks = 0, otherTicks = 0;
    QObject::connect(&own, &BeatTimer::timeout, [&] { ++ownTicks; });
    QObject::connect(&other, &BeatTimer::timeout, [&] { ++otherTicks; });
    own.start();
    other.start();
    runBeats(heart, clock, 100);
    EXPECT_TRUE(heart.isAsleep(&own));
    EXPECT_TRUE(heart.isAsleep(&other));
    EXPECT_EQ(ownTicks, 1) << "the tick after the start";
    EXPECT_EQ(otherTicks, 1);
    for (int i = 0; i < 3; ++i) {
        heart.nudge();
        runBeats(heart, clock, 100);
        EXPECT_EQ(otherTicks, 2 + i);
    }
    EXPECT_EQ(ownTicks, 1) << "nudges of everyone pass it by";
    heart.nudge(&own);
    runBeats(heart, clock, 100);
    EXPECT_EQ(ownTicks, 2);
    idle = false;
    heart.nudge();  // the heartbeat reads the rule again
    runBeats(heart, clock, 100);
    EXPECT_GE(ownTicks, 7) << "ticks while not idle";
    EXPECT_FALSE(heart.isAsleep(&own));
}

// The clock rules: a timer that follows the second ticks once as each second begins, and one
// waiting for a second of the hour sleeps until that second; a start wakes either.
TEST(Heartbeat, ClockRulesWakeAtTheirMomentOnly) {
    ManualClock clock;  // 09:59:58
    Heartbeat heart(clock);
    BeatTimer seconds, hour;
    seconds.setInterval(16);
    hour.setInterval(16);
    heart.add(&seconds, Heartbeat::Rule::everySecond());
    heart.add(&hour, Heartbeat::Rule::atSecondOfHour(0));
    QList<qint64> secondTicks, hourTicks;
    QObject::connect(&seconds, &BeatTimer::timeout, [&] { secondTicks << clock.wall; });
    QObject::connect(&hour, &BeatTimer::timeout, [&] { hourTicks << clock.wall; });
    seconds.start();
    hour.start();
    runBeats(heart, clock, 5500);
    ASSERT_EQ(secondTicks.size(), 6) << "the start, then each of five seconds";
    for (qsizetype i = 1; i < secondTicks.size(); ++i) {
        EXPECT_EQ(secondTicks[i] / 1000, secondTicks[i - 1] / 1000 + 1) << i;
        EXPECT_LT(secondTicks[i] % 1000, 1000 / 10) << "within a few beats of the second's start";
    }
    ASSERT_EQ(hourTicks.size(), 2) << "the start, then the hour";
    const QTime tickTime = QDateTime::fromMSecsSinceEpoch(hourTicks[1], Qt::UTC).toLocalTime().time();
    EXPECT_EQ(tickTime.minute() * 60 + tickTime.second(), 0);
    EXPECT_TRUE(heart.isAsleep(&hour));
    hour.start();
    EXPECT_FALSE(heart.isAsleep(&hour)) << "a start ticks once";
}

// ---- The window's timers ----------------------------------------------------------------

class HeartbeatWindow : public WindowTest<> {
protected:
    bool recording() const { return w->StopBtn->isEnabled(); }
    // A few beats of the event loop.
    static void beats() { runEventsFor(100); }
    // Runs the event loop until every one of `timers` that runs has had the ticks it wanted
    // and sleeps.
    bool asleep(std::initializer_list<BeatTimer *> timers) {
        return runEventsUntil(
            [&] {
                for (BeatTimer *t : timers)
                    if (t->isActive() && !w->Heart->isAsleep(t))
                        return false;
                return true;
            },
            kWaitMs);
    }
};

// With no recording open and no command, the rollover, the burst detector, the elapsed and
// recorded times and the free space are all asleep; the clock labels wait for the next second.
TEST_F(HeartbeatWindow, AnIdleWindowLetsItsTimersSleep) {
    w->CreatenewFileeveryHour1->trigger();
    EXPECT_TRUE(asleep({w->OnHour, w->DetectSignal, w->Timer2, w->Timer4, w->StartTime1, w->EndTime1}));
    // Still running as far as anyone can tell.
    EXPECT_TRUE(w->OnHour->isActive());
    EXPECT_TRUE(w->DetectSignal->isActive());
    EXPECT_EQ(w->DetectSignal->interval(), 16);
    EXPECT_FALSE(w->Heart->isAsleep(w->Timer5));  // the volume and the lists can change any time
    EXPECT_TRUE(asleep({w->Timer1, w->PosTimer}));
}

// The input's format texts sleep while they read as the input's; a format changed outside
// any command is picked up the next time the heartbeat looks (here the clock labels' second).
TEST_F(HeartbeatWindow, SampleTimerSleepsWhileTheFormatTextsAreCurrent) {
    EXPECT_TRUE(asleep({w->SampleTimer}));
    EXPECT_TRUE(w->SampleTimer->isActive());
    EXPECT_EQ(w->samplerate, QString::number(w->WaveIn1->SampleRate()));
    w->SetInputSampleRate(22050);
    w->SetInputBitLength(w->WaveIn1->BitLength() == 16 ? 8 : 16);
    const QString bits = w->WaveIn1->BitLength() == 16 ? QStringLiteral("b16Bit") : QStringLiteral("b8Bit");
    f.clock.advanceMs(1000);
    EXPECT_TRUE(runEventsUntil([&] { return w->samplerate == u"22050" && w->bitrate == bits; }, kWaitMs));
    EXPECT_TRUE(asleep({w->SampleTimer}));
}

// The hourly switch: asleep through the hour, it changes the file at 00:00 while the
// recording goes on; a recording opened by hand within second 00:00 is left to the next hour.
TEST_F(HeartbeatWindow, HourlySwitchWakesAtTheHourAndChangesTheFile) {
    f.clock.current = at(10, 59, 58, 500);
    w->CreatenewFileeveryHour1->trigger();
    w->ReadyBtn->click();
    ASSERT_TRUE(recording());
    const QString first = w->EditRecFilename;
    EXPECT_TRUE(asleep({w->OnHour}));
    f.clock.current = at(10, 59, 59, 990);
    EXPECT_TRUE(runEventsUntil([&] { return w->filehour == u"59:59"; }, kWaitMs));
    EXPECT_EQ(w->EditRecFilename, first);

    f.clock.current = at(11, 0, 0, 10);
    ASSERT_TRUE(runEventsUntil([&] { return w->EditRecFilename != first; }, kWaitMs));
    EXPECT_TRUE(recording());
    EXPECT_TRUE(w->EditRecFilename.endsWith(QStringLiteral("-110001.wav")))
        << w->EditRecFilename.toStdString();
    EXPECT_TRUE(w->OnHour->isActive());
    EXPECT_FALSE(w->OnHour2->isActive());

    // The next hour, with nothing open at 00:00: the switch looks and keeps waiting...
    w->StopBtn->click();
    f.clock.current = at(12, 0, 0, 20);
    EXPECT_TRUE(asleep({w->OnHour}));
    EXPECT_EQ(w->filehour, u"00:00");
    EXPECT_TRUE(w->OnHour->isActive());
    // ...and a recording opened within that second is changed at the next hour, not at once.
    f.clock.current = at(12, 0, 0, 600);
    w->ReadyBtn->click();
    const QString opened = w->EditRecFilename;
    runEventsFor(200);
    EXPECT_TRUE(recording());
    EXPECT_EQ(w->EditRecFilename, opened);
    f.clock.current = at(13, 0, 0, 5);
    ASSERT_TRUE(runEventsUntil([&] { return w->EditRecFilename != opened; }, kWaitMs));
    EXPECT_TRUE(recording());
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
}

// After hours of an idle window the burst detector is woken by Record, and a burst is logged
// from its first loud buffer to its end.
TEST_F(HeartbeatWindow, BurstAfterALongIdleIsLogged) {
    EXPECT_TRUE(asleep({w->DetectSignal, w->StartTime1, w->EndTime1}));
    f.clock.advanceMs(5LL * 3600 * 1000);
    beats();
    w->ReadyBtn->click();
    ASSERT_TRUE(recording());
    auto arrive = [&](const QByteArray &b) {
        f.clock.advanceMs(250);
        f.capture.deliver(b);
        runEventsFor(60);
    };
    for (int i = 0; i < 4; ++i)
        arrive(loud());
    ASSERT_TRUE(runEventsUntil([&] { return w->EndTime1->isActive(); }, kWaitMs));
    EXPECT_FALSE(w->DetectSignal->isActive());
    EXPECT_FALSE(w->BurstStartText.isEmpty());
    for (int i = 0; i < 4; ++i)
        arrive(quiet());
    ASSERT_TRUE(runEventsUntil([&] { return w->StartTime1->isActive(); }, kWaitMs));
    EXPECT_EQ(w->LogWin->count(), 1);
    EXPECT_FALSE(w->BurstDurationText.isEmpty());
    QFile log(w->LogPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << w->LogPath.toStdString();
    EXPECT_TRUE(log.readAll().contains(w->BurstStartText.toUtf8()));
    w->StopBtn->click();
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
}

// The meters' refresh sleeps while the window is minimised; restored, the window shows the
// level as it is now, not as it was when the last buffer came.
TEST_F(HeartbeatWindow, WindowRestoredFromMinimisedShowsCurrentDisplays) {
    // Timer5's first tick moves the volume slider from its design position to the mixer's
    // volume, and that change, as any command, nudges every sleeping timer: let it come
    // before the window is minimised.
    ASSERT_TRUE(runEventsUntil([&] { return w->VolAdjust->position() == 255; }, kWaitMs));
    w->show();
    w->StartInput->click();  // Monitor Input: the displays follow the input
    ASSERT_TRUE(w->MMConnector1->IsOpen());
    w->MMConnector1->SetDecay(4);  // the held peak falls 5 dB a block
    f.capture.deliver(loud());
    f.capture.deliver(quiet());  // its first block is measured now, its second 125 ms later
    beats();
    const QString clockShown = w->TimeRecordedLbl->text();

    w->showMinimized();
    BeatTimer *refresh = w->MeterRefresh;
    EXPECT_TRUE(asleep({refresh}));
    EXPECT_TRUE(refresh->isActive());
    const int shownWhenMinimised = w->MMLevel1->value();
    EXPECT_GT(shownWhenMinimised, 0);
    f.clock.advanceMs(10000);  // the quiet buffer is all due: the level fell
    beats();
    EXPECT_EQ(w->MMLevel1->value(), shownWhenMinimised) << "no refresh while minimised";

    w->showNormal();
    ASSERT_TRUE(runEventsUntil([&] { return w->MMLevel1->value() < shownWhenMinimised; }, kWaitMs));
    EXPECT_EQ(w->MMLevel1->value(), w->MMConnector1->Value());
    // Shown again, the refresh sleeps only once nothing left of the buffers can change a display.
    EXPECT_TRUE(!w->Heart->isAsleep(refresh) || w->MMConnector1->Settled());
    f.capture.deliver(loud());
    EXPECT_FALSE(w->Heart->isAsleep(refresh)) << "a loud buffer wakes the shown displays";
    // The clock labels moved on with the clock.
    EXPECT_TRUE(runEventsUntil([&] { return w->TimeRecordedLbl->text() != clockShown; }, kWaitMs));
    EXPECT_EQ(w->TimeRecordedLbl->text(), w->TimeLbl2);
    w->StartInput->click();
}

// In silence the meters' refresh sleeps, since nothing it could show would differ; sound wakes
// it, and once the displays are back at rest it sleeps again, showing what the input measures.
TEST_F(HeartbeatWindow, MetersSleepThroughSilenceAndWakeForSound) {
    w->show();
    w->StartInput->click();
    ASSERT_TRUE(w->MMConnector1->IsOpen());
    BeatTimer *refresh = w->MeterRefresh;
    f.capture.deliver(quiet());
    EXPECT_TRUE(asleep({refresh}));
    EXPECT_TRUE(refresh->isActive());
    EXPECT_EQ(w->MMLevel1->value(), 0);

    f.capture.deliver(loud());
    EXPECT_FALSE(w->Heart->isAsleep(refresh));
    f.clock.advanceMs(250);  // both of its level blocks are due
    ASSERT_TRUE(runEventsUntil([&] { return w->MMLevel1->value() > 0; }, kWaitMs));
    EXPECT_GT(w->MMMeter1->levelDb(), w->MMMeter1->sensitivity());

    for (int i = 0; i < 8; ++i) {
        f.clock.advanceMs(250);
        f.capture.deliver(quiet());
        runEventsFor(20);
    }
    f.clock.advanceMs(10000);
    EXPECT_TRUE(asleep({refresh}));
    EXPECT_EQ(w->MMLevel1->value(), w->MMConnector1->Value());
    EXPECT_DOUBLE_EQ(w->MMMeter1->levelDb(), w->MMMeter1->sensitivity());
    w->StartInput->click();
}

// While recording, the elapsed time sleeps between pieces of sound and wakes with each one,
// a piece shorter than a buffer too, showing the input's position.
TEST_F(HeartbeatWindow, ElapsedTimeFollowsEveryPieceOfSound) {
    w->ReadyBtn->click();
    ASSERT_TRUE(recording());
    for (int i = 0; i < 3; ++i) {
        f.capture.deliver(QByteArray(500, char(128)));
        ASSERT_TRUE(runEventsUntil(
            [&] { return w->ElapsedLbl->text() == FormatMilliseconds(w->WaveIn1->Position()); }, kWaitMs));
        EXPECT_TRUE(asleep({w->Timer1}));
    }
    EXPECT_EQ(w->ElapsedLbl->text(), FormatMilliseconds(188));  // 1500 bytes at 8000 a second
    w->StopBtn->click();
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
}

// Commands nudge sleeping timers: Monitor Input empties the file name, and the recorded length
// that PosTimer keeps reads -1 without any recording being open.
TEST_F(HeartbeatWindow, RecordedLengthFollowsACommandWhileNoRecordingIsOpen) {
    w->ReadyBtn->click();
    f.capture.deliver(loud());
    runEventsFor(200);
    w->StopBtn->click();
    ASSERT_TRUE(asleep({w->PosTimer}));
    const qint32 closedLength = w->RecordedMs;
    EXPECT_GE(closedLength, 0);
    beats();
    EXPECT_EQ(w->RecordedMs, closedLength);
    w->StartInput->click();
    EXPECT_TRUE(runEventsUntil([&] { return w->RecordedMs == -1; }, kWaitMs));
    EXPECT_EQ(w->ActualRecordTime, FormatMilliseconds(-1));
    w->StartInput->click();
}

// ---- The audit of the rules by the stepped timers -------------------------------------------

// Collects what the audit of WindowTimers finds instead of failing the test, while it lives.
class RuleFindings {
public:
    RuleFindings() : m_saved(WindowTimers::onRuleBroken()) {
        WindowTimers::onRuleBroken() = [this](const QString &timer, const QStringList &changes) {
            timers << timer;
            what << changes;
        };
    }
    ~RuleFindings() { WindowTimers::onRuleBroken() = m_saved; }
    QStringList timers, what;

private:
    WindowTimers::RuleBroken m_saved;
};

class RuleAudit : public WindowTest<> {};

// A rule that lets a timer sleep while its tick still changes something is caught: Timer2
// keeps `filehour`, which moves with the second, so sleeping until a nudge is wrong.
TEST_F(RuleAudit, ARuleThatSleepsThroughAChangeIsCaught) {
    WindowTimers timers(*w, f.clock);
    timers.run(2000);  // with the window's own rules: nothing to report
    RuleFindings findings;
    w->Heart->add(w->Timer2, Heartbeat::Rule::onNudge());
    timers.run(3000);
    ASSERT_FALSE(findings.timers.isEmpty());
    EXPECT_EQ(findings.timers.front(), QStringLiteral("Timer2"));
    EXPECT_TRUE(findings.what.filter(QStringLiteral("filehour")).size() > 0)
        << findings.what.join(u'\n').toStdString();
    EXPECT_EQ(findings.timers.count(QStringLiteral("Timer2")), findings.timers.size())
        << "only the wrong rule";
}

// A rule that reads less than its handler is caught: SampleTimer told that only nudges matter
// misses the input's format changed outside any command.
TEST_F(RuleAudit, ARuleThatReadsLessThanItsHandlerIsCaught) {
    WindowTimers timers(*w, f.clock);
    timers.run(2000);
    RuleFindings findings;
    w->Heart->add(w->SampleTimer, Heartbeat::Rule::onNudge());
    timers.run(2000);
    EXPECT_TRUE(findings.timers.isEmpty()) << "nothing it reads changed yet";
    w->SetInputSampleRate(22050);
    timers.run(2000);
    EXPECT_EQ(findings.timers, QStringList{QStringLiteral("SampleTimer")});
    EXPECT_EQ(findings.what.filter(QStringLiteral("samplerate: 8000  ->  22050")).size(), 1)
        << findings.what.join(u'\n').toStdString();
}

// A rule that reads a control's state must name it in the table's wokenBy, or the timer sleeps
// through a change of it made outside any command: Timer4 enables the sound editor's button
// while a file is chosen for playback. With the button watched, disabling it wakes Timer4,
// which enables it again; with the button left out of the watched objects (as if the table
// did not name it), Timer4 sleeps through the change and the audit catches its tick.
TEST_F(RuleAudit, AControlMissingFromTheWakeListIsCaught) {
    WindowTimers timers(*w, f.clock);
    RuleFindings findings;
    w->EditPlayFilename->setText(QStringLiteral("chosen.wav"));  // outside any command
    timers.run(2000);  // the clock now reads a whole second (09:26:55.000)
    ASSERT_TRUE(w->SpeedButton4->isEnabled());
    findings.timers.clear();
    findings.what.clear();
    ASSERT_TRUE(w->WakeList().contains(w->SpeedButton4));

    // Every step of 50 ms below stays within that second, where Timer4's clock rule sleeps.
    w->SpeedButton4->setEnabled(false);
    timers.step(50);
    EXPECT_TRUE(w->SpeedButton4->isEnabled());
    EXPECT_TRUE(findings.timers.isEmpty()) << findings.what.join(u'\n').toStdString();

    timers.step(50);  // the button's enabling woke Timer4 once more: it finds nothing to do
    ASSERT_TRUE(w->Heart->isAsleep(w->Timer4));

    w->SpeedButton4->removeEventFilter(w->Heart);
    w->SpeedButton4->setEnabled(false);
    EXPECT_TRUE(w->Heart->isAsleep(w->Timer4));
    timers.step(50);
    EXPECT_EQ(findings.timers, QStringList{QStringLiteral("Timer4")});
    EXPECT_EQ(findings.what.filter(w->SpeedButton4->toolTip().left(20)).size(), 1)
        << findings.what.join(u'\n').toStdString();
}

// Each object the rules read wakes the sleeping timers when it is enabled or disabled outside
// any command; each is watched once.
TEST_F(HeartbeatWindow, EveryObjectTheRulesReadWakesTheSleepingTimers) {
    const QList<QObject *> wake = w->WakeList();
    ASSERT_FALSE(wake.isEmpty());
    EXPECT_TRUE(wake.contains(static_cast<QObject *>(w)))
        << "the meters' refresh reads whether the window is seen";
    for (QObject *o : wake) {
        EXPECT_EQ(wake.count(o), 1);
        auto *widget = qobject_cast<QWidget *>(o);
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(asleep({w->Timer4}));
        ASSERT_TRUE(w->Heart->isAsleep(w->Timer4));
        const bool was = widget->isEnabled();
        widget->setEnabled(!was);
        EXPECT_FALSE(w->Heart->isAsleep(w->Timer4)) << widget->toolTip().toStdString();
        widget->setEnabled(was);
    }
}

}  // namespace

// ---- Timer5: the volume slider and the prefix lists' size checks ---------------------------

namespace {

// A mixer that tells of every change of its volume, as the real one does.
class TellingMixer final : public QObject, public MixerBackend {
    Q_OBJECT
public:
    quint32 word = 0xFF00FF00u;  // 255 on the slider: what the window writes back reads the same
    int deviceCount(MixerKind kind) const override { return kind == MixerKind::WaveOut ? 1 : 0; }
    bool hasVolumeControl(MixerKind kind, int device) const override {
        return kind == MixerKind::WaveOut && device == 0;
    }
    quint32 volumeWord(MixerKind kind, int device) const override {
        return hasVolumeControl(kind, device) ? word : 0;
    }
    void setVolumeWord(MixerKind kind, int device, quint32 w) override {
        if (!hasVolumeControl(kind, device) || w == word)
            return;
        word = w;
        Q_EMIT volumeChanged();
    }
Q_SIGNALS:
    void volumeChanged();
};

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class VolumeAndListsWindow : public HeartbeatWindow {
protected:
    void SetUp() override {
        f.seams.mixer = &mixer;
        ASSERT_TRUE(writeFile(f.dir.filePath(QStringLiteral("prefix.txt")), "AA first\n"));
        HeartbeatWindow::SetUp();
        QObject::connect(w->Timer5, &BeatTimer::timeout, [this] { ++ticks; });
    }
    QString found(const QString &text) const {
        const int entry = w->PrefixTable.search(text);
        return entry > 0 ? w->PrefixTable.entry(entry).line : QString();
    }
    TellingMixer mixer;
    int ticks = 0;
};

// With a mixer that tells of its changes, Timer5 sleeps once the slider shows the volume and
// the lists are measured; commands and buffers do not wake it, the lists' watch and the mixer
// do, and what it keeps is then as if every tick had run.
TEST_F(VolumeAndListsWindow, SleepsUntilAListOrTheVolumeChanges) {
    ASSERT_TRUE(asleep({w->Timer5}));
    EXPECT_EQ(w->VolAdjust->position(), 255);
    EXPECT_EQ(w->PrefixResultBox, QStringLiteral("9"));
    const int asleepAt = ticks;
    w->StartInput->click();  // monitoring: commands and buffers
    f.capture.deliver(loud());
    f.capture.deliver(quiet());
    beats();
    w->StartInput->click();
    beats();
    EXPECT_EQ(ticks, asleepAt) << "commands and buffers change nothing it reads";

    // Written in place, longer: reloaded.
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "AA second edit\n"));
    EXPECT_TRUE(runEventsUntil(
        [&] { return found(QStringLiteral("AA")) == QStringLiteral("AA second edit"); }, kWaitMs));
    EXPECT_TRUE(asleep({w->Timer5}));

    // Replaced by another file renamed over it while the old one is still open somewhere
    // (so that the old file lives on), then the new one written in place.
    QFile old(QStringLiteral("prefix.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.new"), "BB replaced\n"));
    ASSERT_EQ(std::rename("prefix.new", "prefix.txt"), 0);
    EXPECT_TRUE(runEventsUntil([&] { return found(QStringLiteral("BB")) == QStringLiteral("BB replaced"); },
                               kWaitMs));
    EXPECT_TRUE(asleep({w->Timer5}));
    ASSERT_TRUE(writeFile(QStringLiteral("prefix.txt"), "CC in the replacement\n"));
    EXPECT_TRUE(runEventsUntil(
        [&] { return found(QStringLiteral("CC")) == QStringLiteral("CC in the replacement"); }, kWaitMs));

    // A list that appears.
    ASSERT_TRUE(writeFile(QStringLiteral("mylist.txt"), "MM mine\n"));
    EXPECT_TRUE(runEventsUntil([&] { return w->MyListResultBox == QStringLiteral("8"); }, kWaitMs));

    // The volume changed elsewhere.
    mixer.setVolumeWord(MixerKind::WaveOut, 0, 0x40004000u);
    EXPECT_TRUE(runEventsUntil([&] { return w->VolAdjust->position() == 64; }, kWaitMs));
    EXPECT_TRUE(asleep({w->Timer5}));
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
}

}  // namespace

#include "HeartbeatTest.moc"
