// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's timers, once: every place that names them reads this list. The window
// declares a BeatTimer member for each (Unit1.h), builds it with its interval and starting
// state (BuildTimers), binds its handlers in order (BindHandlers) and hands it to the
// heartbeat with its rule (AdoptTimers), in the order of the list, which is also the order
// in which timers due at the same beat tick. The tests step them in the same order
// (tests/support/WindowTimers.h) and check each one's interval and starting state.
//
// X(member, describedMs, startsRunning, (handlers...), rule, (wokenBy...))
//   describedMs    the designed interval; 1 ms means "as often as timer messages come"
//                  (platform/TimerGranularity.h turns it into the real interval)
//   startsRunning  whether it runs from the window's construction (its Enabled flag)
//   handlers       TForm1 member functions taking the Sender, run in this order at each tick
//   rule           when a tick cannot change anything (Heartbeat::Rule); an expression in
//                  TForm1::AdoptTimers, where `Rule` is Heartbeat::Rule. A rule must be exact:
//                  while it lets the timer sleep, a tick must find nothing to do beyond what
//                  the previous tick did (the window tests check this on every tick they give
//                  a sleeping timer).
//   wokenBy        the window's objects (TForm1 members, or `this` for the window itself) whose
//                  enabling, disabling, showing, hiding or minimising the rule or the handlers
//                  read: a change of any of them outside a command wakes the sleeping timers.
//                  The heartbeat watches exactly the objects named here (TForm1::WakeList), so
//                  a rule that reads such a state names it here or the audit finds it asleep
//                  through the change.
//
// The rules:
//   Timer4, Timer2  the clock labels and `filehour` change with the second; the free space
//                   (whole megabytes) and the sound editor's enabling are read again after
//                   every command and buffer.
//   SampleTimer     the input's rate and width as texts: asleep while they read as the
//                   input's (the rule reads them itself, so any change is seen at the next look).
//   Timer1          elapsed time: moves only when the input hands sound over or a command
//                   starts, pauses or stops it (all nudge).
//   PosTimer        recorded length: moves only when a buffer is written or a command names or
//                   empties the file.
//   DetectSignal    the burst detector: the level changes with a buffer or when a measured
//   StartTime1,     block of it falls due; the trigger, buttons and logging switch only by
//   EndTime1        commands. The detector is disarmed while Record or the playback pause is
//                   available; burst start and end need an open recording with logging on.
//   OnHour, OnHour2 the rollover acts only in second 00:00 (close) or 00:01 (record) of an
//                   hour, or when a command opens or closes a recording during that second.
//   Timer5          volume slider and the prefix lists' size checks: asleep while the slider
//                   shows the mixer's volume and the lists' watch reported nothing; woken only
//                   by the mixer's and the watch's own signals (not by every command).
//   MeterRefresh    the meters' display refresh, started and stopped by the recording
//                   displays' link (TMMConnector) as the input opens and closes: asleep while
//                   the window cannot be seen or nothing left of the buffers can change a
//                   display; woken by every buffer and by showing or restoring the window.
//   the others      tick at their interval.
#define SENTREL_WINDOW_TIMERS(X)                                                                          \
    X(Timer4, 50, true, (&TForm1::Timer4Timer), Rule::everySecond(), (SpeedButton4))                      \
    X(Timer2, 1, true, (&TForm1::Timer2Timer), Rule::everySecond(), ())                                   \
    X(SampleTimer, 1000, true, (&TForm1::SampleTimerTimer), Rule::whileIdle(SampleTextsCurrent()), ())    \
    X(Timer1, 100, false, (&TForm1::Timer1Timer), Rule::onNudge(), ())                                    \
    X(PosTimer, 100, false, (&TForm1::PosTimerTimer), Rule::onNudge(), ())                                \
    X(DetectSignal, 1, true, (&TForm1::DetectSignalTimer), Rule::onNudgeAnd(DetectorLevelChange()),       \
      (ReadyBtn, BtnPause))                                                                               \
    X(StartTime1, 1, false, (&TForm1::StartTime1Timer), Rule::onNudgeAnd(LoggedLevelChange()), (StopBtn)) \
    X(EndTime1, 1, false, (&TForm1::EndTime1Timer), Rule::onNudgeAnd(LoggedLevelChange()), (StopBtn))     \
    X(ProgramStartTimer, 1000, false, (&TForm1::ProgramStartTimerTimer), Rule::everyTick(), ())           \
    X(ProgramEndTimer, 1000, false, (&TForm1::ProgramEndTimerTimer), Rule::everyTick(), ())               \
    X(OnHour, 1, false, (&TForm1::OnHourTimer), Rule::atSecondOfHour(0), ())                              \
    X(OnHour2, 1, false, (&TForm1::OnHour2Timer), Rule::atSecondOfHour(1), ())                            \
    X(Timer, 100, false, (&TForm1::TimerTimer), Rule::everyTick(), ())                                    \
    X(SeekTimer, 1, false, (&TForm1::SeekTimerTimer), Rule::everyTick(), ())                              \
    X(Timer5, 100, true,                                                                                  \
      (&TForm1::Timer5Timer, &TForm1::PrefixSizeCheckTimer, &TForm1::MyListSizeCheckTimer),               \
      Rule::whileIdleUntilOwnNudge(VolumeAndListsCurrent()), ())                                          \
    X(MeterRefresh, TMMConnector::kRefreshMs, false, (&TForm1::MeterRefreshTimer),                        \
      Rule::whileIdle(MetersUnseenOrSettled()), (this))

// A parenthesised column's parentheses off: SENTREL_TIMER_HANDLERS (a, b) is a, b.
#define SENTREL_TIMER_HANDLERS(...) __VA_ARGS__
