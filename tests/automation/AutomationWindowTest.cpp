// SPDX-License-Identifier: GPL-3.0-or-later
// The programmed event, the hourly rollover and record on start-up through the main window,
// with the fake clock running the window's timers and a capture device the test feeds.
// Recordings go to a temporary current directory.
#include "support/CaptureBuffers.h"
#include "support/FormFixture.h"
#include "support/LogRows.h"
#include "support/WindowTimers.h"

#include "automation/ProgrammedEvent.h"
#include "formats/FormatChooser.h"
#include "prefix/PrefixTables.h"
#include "recording/Wave.h"
#include "widgets/TMMSlider.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sys/stat.h>

namespace {

using capturebuffers::kBuffer;
using capturebuffers::loud;
using capturebuffers::quiet;

constexpr qint64 kStep = 250;  // the clock moves by a buffer's time between two buffers


const QDate kToday(2026, 3, 14);  // the fake clock's day; it starts at 09:26:53
const QDate kTomorrow = kToday.addDays(1);
QDateTime at(const QDate &d, int h, int m, int s) { return QDateTime(d, QTime(h, m, s)); }

class Automation : public ::testing::Test {
public:
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
    }
    void TearDown() override {
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    // Builds the window (after any stored settings were written) and its timer driver.
    void make(const QDateTime &start = at(kToday, 9, 26, 53)) {
        f.clock.current = start;
        w = &f.make();
        timers.emplace(*w, f.clock);
        ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    }

    // One buffer's time: the clock moves, the buffer arrives, the due timers tick.
    void step(const QByteArray &b) {
        f.clock.advanceMs(kStep);
        f.capture.deliver(b);
        timers->fireDue();
    }
    void step() { step(silence); }
    // Quiet time passes a second at a time where the clock is on a whole second: four
    // buffers, then the timers. Every timer check of the automation is once a second or
    // looks at the second's text, so none of them is missed.
    void quietSecondOrStep() {
        if (f.clock.current.time().msec() != 0) {
            step();
            return;
        }
        for (int i = 0; i < 4; ++i) {
            f.clock.advanceMs(kStep);
            f.capture.deliver(silence);
        }
        timers->fireDue();
    }
    // Runs until the clock reads `until`.
    void runTo(const QDateTime &until) {
        while (f.clock.current < until)
            f.clock.current.msecsTo(until) >= 1000 ? quietSecondOrStep() : step();
    }
    // Runs until pred holds or the clock reads `limit`; the clock time at which it held.
    template <class Pred>
    std::optional<QDateTime> runUntil(Pred pred, const QDateTime &limit) {
        while (f.clock.current < limit) {
            f.clock.current.msecsTo(limit) >= 1000 ? quietSecondOrStep() : step();
            if (pred())
                return f.clock.current;
        }
        return std::nullopt;
    }

    void setEvent(const QDateTime &start, const QDateTime &finish) {
        w->StartCheck->click();
        ASSERT_TRUE(w->StartCheck->isChecked());
        w->ProgramStartDate->setDate(start.date());
        w->ProgramStartTime->setTime(start.time());
        w->ProgramEndDate->setDate(finish.date());
        w->ProgramEndTime->setTime(finish.time());
    }
    bool recording() const { return w->StopBtn->isEnabled(); }
    QStringList wavFiles() const {
        return QDir(f.dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name);
    }
    QString errors() const { return f.dialogs.errors.join(u'|'); }

    FormFixture f;
    TForm1 *w = nullptr;
    std::optional<WindowTimers> timers;
    QByteArray silence = quiet();  // what the input hears between bursts

private:
    QString m_oldDir;
};

// ---- The programmed event: when it starts and finishes ------------------------------------

struct EventCase {
    const char *name;
    QDateTime start, finish;
    QDateTime startsAt, finishesAt;  // clock times; invalid: not by the end of the run
    QString file;                    // the event's recording
};

void PrintTo(const EventCase &c, std::ostream *os) { *os << c.name; }

class EventTimes : public Automation, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTimes, StartAndFinishAtTheFirstCheckOnOrAfterTheirDateAndTime) {
    const EventCase &c = GetParam();
    make();
    setEvent(c.start, c.finish);
    EXPECT_EQ(w->StatusPanel(1), u"Mode: Programmed");
    EXPECT_TRUE(w->ProgramStartDate->isEnabled());
    w->ReadyBtn->click();
    EXPECT_TRUE(w->ProgramStartTimer->isActive());
    EXPECT_FALSE(w->LogWin->isEnabled());
    EXPECT_FALSE(recording());
    EXPECT_TRUE(w->StopBtn2->isHidden());  // shown from the first check on

    const auto started = runUntil([&] { return recording(); }, c.startsAt.addSecs(60));
    ASSERT_EQ(started, c.startsAt);
    EXPECT_EQ(wavFiles(), QStringList{c.file});
    EXPECT_EQ(w->EditRecFilename, QDir(f.dir.path()).absoluteFilePath(c.file));
    EXPECT_EQ(w->StatusPanel(1), u"Mode: Programmed");
    EXPECT_FALSE(w->StopBtn2->isHidden());
    EXPECT_FALSE(w->ProgramStartTimer->isActive());
    EXPECT_TRUE(w->ProgramEndTimer->isActive());
    EXPECT_FALSE(w->ReadyBtn->isEnabled());
    EXPECT_FALSE(w->StartCheck->isEnabled());
    EXPECT_TRUE(w->StartCheck->isChecked());

    for (int i = 0; i < 6; ++i)
        step(loud());
    const auto finished = runUntil([&] { return !recording(); }, c.finishesAt.addSecs(60));
    ASSERT_EQ(finished, c.finishesAt);
    EXPECT_TRUE(w->StopBtn2->isHidden());
    EXPECT_FALSE(w->ProgramEndTimer->isActive());
    EXPECT_FALSE(w->StartCheck->isChecked());  // the event ran once
    EXPECT_TRUE(w->StartCheck->isEnabled());
    EXPECT_FALSE(w->ProgramStartDate->isEnabled());
    EXPECT_TRUE(w->LogWin->isEnabled());
    EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
    EXPECT_EQ(w->EditPlayFilename->text(), QDir(f.dir.path()).absoluteFilePath(c.file));
    TMMWave wave;
    wave.setFileName(c.file);
    ASSERT_TRUE(wave.isValid());
    // The first loud buffer opens the gate; the quiet one after the last closes it.
    EXPECT_EQ(wave.dataSize(), 6 * kBuffer);
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventTimes,
    ::testing::Values(
        EventCase{"LaterToday", at(kToday, 9, 30, 0), at(kToday, 9, 31, 0), at(kToday, 9, 30, 0),
                  at(kToday, 9, 31, 0), QStringLiteral("14Mar2026-093000.wav")},
        EventCase{"FinishAfterMidnight", at(kToday, 23, 59, 30), at(kTomorrow, 0, 0, 30), at(kToday, 23, 59, 30),
                  at(kTomorrow, 0, 0, 30), QStringLiteral("14Mar2026-235930.wav")},
        // A start already past starts at the first check, a second after Record.
        EventCase{"StartAlreadyPast", at(kToday, 8, 0, 0), at(kToday, 9, 27, 30), at(kToday, 9, 26, 54),
                  at(kToday, 9, 27, 30), QStringLiteral("14Mar2026-092654.wav")},
        // Tomorrow's date at a time that comes round today first: tomorrow it is.
        EventCase{"TomorrowAtAnEarlierTime", at(kTomorrow, 9, 20, 0), at(kTomorrow, 9, 21, 0),
                  at(kTomorrow, 9, 20, 0), at(kTomorrow, 9, 21, 0), QStringLiteral("15Mar2026-092000.wav")},
        // A finish a day after the start: the finish time seen the same day does not end it.
        EventCase{"FinishTheNextDayAtALaterTime", at(kToday, 9, 28, 0), at(kTomorrow, 9, 29, 0),
                  at(kToday, 9, 28, 0), at(kTomorrow, 9, 29, 0), QStringLiteral("14Mar2026-092800.wav")}),
    [](const ::testing::TestParamInfo<EventCase> &i) { return std::string(i.param.name); });

struct RefusedCase {
    const char *name;
    QDateTime start, finish;
    ArmingVerdict why;
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class EventRefused : public Automation, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(EventRefused, SaysWhyAndArmsNothing) {
    const RefusedCase &c = GetParam();
    make();
    setEvent(c.start, c.finish);
    w->ReadyBtn->click();
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_EQ(f.dialogs.messages[0].text, ArmingRefusalText(c.why));
    EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Warning);
    EXPECT_EQ(f.dialogs.messages[0].buttons, MsgButtons::Ok);
    EXPECT_FALSE(w->ProgramStartTimer->isActive());
    EXPECT_TRUE(w->LogWin->isEnabled());
    // The set-up stays as it was, for the user to correct.
    EXPECT_TRUE(w->StartCheck->isChecked());
    EXPECT_TRUE(w->ProgramEndDate->isEnabled());
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    runTo(at(kTomorrow, 0, 1, 0));
    EXPECT_FALSE(recording());
    EXPECT_TRUE(w->StopBtn2->isHidden());
    EXPECT_TRUE(wavFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventRefused,
    ::testing::Values(
        RefusedCase{"FinishEqualToStart", at(kToday, 9, 40, 0), at(kToday, 9, 40, 0),
                    ArmingVerdict::FinishNotAfterStart},
        // Earlier in the day with the same date: the finish date has to say tomorrow.
        RefusedCase{"FinishAfterMidnightOnTheSameDate", at(kToday, 23, 30, 0), at(kToday, 0, 30, 0),
                    ArmingVerdict::FinishNotAfterStart},
        RefusedCase{"FinishPassed", at(kToday, 8, 0, 0), at(kToday, 9, 0, 0), ArmingVerdict::FinishPassed}),
    [](const ::testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });

// ---- The programmed event: the armed window, its Close button, other Closes -------------

TEST_F(Automation, ArmedEventLocksTheWindowAgainOnEveryCheck) {
    make();
    setEvent(at(kToday, 10, 0, 0), at(kToday, 10, 5, 0));
    w->ReadyBtn->click();
    runTo(at(kToday, 9, 26, 54));
    EXPECT_FALSE(w->StopBtn2->isHidden());
    for (QWidget *c : std::initializer_list<QWidget *>{w->StartCheck, w->ProgramStartTime, w->ProgramEndDate,
                                                        w->ReadyBtn, w->StartInput, w->PauseBtn, w->btnplay,
                                                        w->PlaySlider, w->btnfile})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // Something re-enables controls; the next check undoes it within a second.
    w->ReadyBtn->setEnabled(true);
    w->btnfile->setEnabled(true);
    w->StartCheck->setEnabled(true);
    w->SetStatusPanel(1, QStringLiteral("Mode: OTR"));
    runTo(at(kToday, 9, 26, 55));
    EXPECT_FALSE(w->ReadyBtn->isEnabled());
    EXPECT_FALSE(w->btnfile->isEnabled());
    EXPECT_FALSE(w->StartCheck->isEnabled());
    EXPECT_EQ(w->StatusPanel(1), u"Mode: Programmed");
    EXPECT_EQ(w->HoldProgramStartTime, u"10:00:00");
    EXPECT_EQ(w->HoldProgramTimeLbl, w->ProgramTimeLbl);
    EXPECT_EQ(w->HoldProgramDateLbl, w->ProgramDateLbl);
}

TEST_F(Automation, EventCloseButtonWhileArmedDisarms) {
    make();
    setEvent(at(kToday, 9, 30, 0), at(kToday, 9, 35, 0));
    w->ReadyBtn->click();
    runTo(at(kToday, 9, 27, 0));
    ASSERT_FALSE(w->StopBtn2->isHidden());
    w->StopBtn2->click();
    EXPECT_TRUE(w->StopBtn2->isHidden());
    EXPECT_FALSE(w->ProgramStartTimer->isActive());
    EXPECT_FALSE(w->StartCheck->isChecked());
    EXPECT_TRUE(w->StartCheck->isEnabled());
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    EXPECT_TRUE(w->StartInput->isEnabled());
    EXPECT_TRUE(w->LogWin->isEnabled());
    EXPECT_FALSE(w->btnplay->isEnabled());  // Close with nothing recorded
    EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
    runTo(at(kToday, 9, 36, 0));
    EXPECT_FALSE(recording());
    EXPECT_TRUE(wavFiles().isEmpty());
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
}

TEST_F(Automation, EventCloseButtonWhileRecordingEndsTheEventEarly) {
    make();
    setEvent(at(kToday, 9, 27, 0), at(kToday, 9, 35, 0));
    w->ReadyBtn->click();
    runTo(at(kToday, 9, 28, 0));
    ASSERT_TRUE(recording());
    w->StopBtn2->click();
    EXPECT_FALSE(recording());
    EXPECT_TRUE(w->StopBtn2->isHidden());
    EXPECT_FALSE(w->ProgramEndTimer->isActive());
    EXPECT_EQ(wavFiles(), QStringList{QStringLiteral("14Mar2026-092700.wav")});
    runTo(at(kToday, 9, 36, 0));
    EXPECT_EQ(wavFiles().size(), 1);
}

TEST_F(Automation, CloseFromElsewhereEndsTheEventButLeavesItsCloseButtonShown) {
    make();
    setEvent(at(kToday, 9, 27, 0), at(kToday, 9, 35, 0));
    w->ReadyBtn->click();
    runTo(at(kToday, 9, 27, 30));
    ASSERT_TRUE(recording());
    step(loud());
    // The disk fills: the file closes itself, which runs Close.
    f.diskSpace.free = 1000;
    step(loud());
    step(loud());
    ASSERT_FALSE(recording());
    EXPECT_FALSE(w->ProgramEndTimer->isActive());
    EXPECT_FALSE(w->StartCheck->isChecked());
    EXPECT_FALSE(w->StopBtn2->isHidden());
    f.diskSpace.free = 10LL << 30;
    runTo(at(kToday, 9, 36, 0));  // the finish time passes with nothing to finish
    EXPECT_FALSE(w->StopBtn2->isHidden());
    EXPECT_EQ(wavFiles().size(), 1);
    // A click on it runs Close once more, with nothing open, and hides it.
    const QString played = w->EditPlayFilename->text();
    w->StopBtn2->click();
    EXPECT_TRUE(w->StopBtn2->isHidden());
    EXPECT_FALSE(recording());
    EXPECT_EQ(w->EditPlayFilename->text(), played);
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
}

TEST_F(Automation, EventWithAChosenFileRecordsIntoItInTheChosenFormat) {
    make();
    silence = QByteArray(kBuffer, '\0');  // silence in 16 bits
    const QString chosen = f.dir.filePath(QStringLiteral("net"));
    f.dialogs.fileNames.enqueue(chosen);
    f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, WaveFormat::pcm(11025, 16, 1)});
    w->NewBtn->click();
    ASSERT_EQ(w->FileNameMode, 1);
    ASSERT_EQ(w->StatusPanel(1), u"Mode: Manual");
    // The default format is put back before the event starts: the chosen one still applies.
    w->Restoretopcm();
    setEvent(at(kToday, 9, 28, 0), at(kToday, 9, 29, 0));
    w->ReadyBtn->click();
    runTo(at(kToday, 9, 28, 0));
    ASSERT_TRUE(recording()) << errors().toStdString();
    EXPECT_EQ(w->StatusPanel(1), u"Mode: Programmed");
    EXPECT_EQ(w->EditRecFilename, chosen + QStringLiteral(".wav"));
    EXPECT_EQ(w->Logfilename, chosen + QStringLiteral(".log"));
    EXPECT_EQ(f.capture.format.sampleRate, 11025);
    EXPECT_EQ(f.capture.format.bitsPerSample, 16);
    QByteArray loud16(kBuffer, '\0');
    for (int i = 0; i < kBuffer / 2; ++i)
        reinterpret_cast<qint16 *>(loud16.data())[i] = qint16(i % 2 ? -20000 : 20000);
    for (int i = 0; i < 4; ++i)
        step(loud16);
    runTo(at(kToday, 9, 29, 0));
    ASSERT_FALSE(recording());
    EXPECT_EQ(wavFiles(), QStringList{QStringLiteral("net.wav")});
    TMMWave wave;
    wave.setFileName(chosen + QStringLiteral(".wav"));
    ASSERT_TRUE(wave.isValid());
    EXPECT_EQ(wave.format(), WaveFormat::pcm(11025, 16, 1));
    EXPECT_EQ(wave.dataSize(), 4 * kBuffer);
    EXPECT_EQ(w->FileNameMode, 0);
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".log")));
}

// ---- The hourly file change -----------------------------------------------------------------

// Data bytes of a recording in the test folder.
qint64 dataBytes(const QString &path) {
    TMMWave wave;
    wave.setFileName(path);
    return wave.isValid() ? wave.dataSize() : -1;
}

TEST_F(Automation, HourlyChangeLosesNoSoundAndTheBurstGoesOnInTheNewFilesLog) {
    make(at(kToday, 9, 59, 50));
    w->CreatenewFileeveryHour1->trigger();
    EXPECT_EQ(w->StatusPanel(4), u"File On Hour: Enabled");
    // A file with a chosen name is changed at the hour like any other.
    f.dialogs.fileNames.enqueue(f.dir.filePath(QStringLiteral("watch")));
    w->NewBtn->click();
    w->ReadyBtn->click();
    ASSERT_EQ(w->StatusPanel(1), u"Mode: Manual");
    runTo(at(kToday, 9, 59, 58));
    // A transmission from 09:59:58 to 10:00:03 (20 buffers), across the hour.
    int loudBuffers = 0;
    bool stayedOpen = true;
    while (f.clock.current < at(kToday, 10, 0, 3)) {
        step(loud());
        ++loudBuffers;
        stayedOpen = stayedOpen && recording();
    }
    runTo(at(kToday, 10, 0, 10));
    EXPECT_TRUE(stayedOpen);
    ASSERT_TRUE(recording());
    const QString next = QStringLiteral("14Mar2026-100001");
    EXPECT_EQ(w->EditRecFilename, QDir(f.dir.path()).absoluteFilePath(next + QStringLiteral(".wav")));
    EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
    EXPECT_EQ(w->FileNameMode, 0);
    // Every buffer the gate let through is in one file or the other (decay 1: the first loud
    // buffer is left out, the first quiet one after the burst is written).
    const qint64 before = dataBytes(f.dir.filePath(QStringLiteral("watch.wav")));
    EXPECT_GT(before, 0);
    EXPECT_GT(w->WaveFile1->Wave().dataSize(), 0);
    EXPECT_EQ(before + w->WaveFile1->Wave().dataSize(), qint64(loudBuffers) * kBuffer);
    w->StopBtn->click();
    EXPECT_EQ(dataBytes(f.dir.filePath(next + QStringLiteral(".wav"))) + before,
              qint64(loudBuffers) * kBuffer);
    // The old log's last row ends at the old file's end; the new log's first row starts at 0.
    QString problem;
    const auto oldRows = readLogRows(f.dir.filePath(QStringLiteral("watch.log")), &problem);
    ASSERT_EQ(oldRows.size(), 1u) << problem.toStdString();
    EXPECT_NEAR(parseMs(oldRows[0].finish), before * 1000 / 8000, 1);
    const auto newRows = readLogRows(f.dir.filePath(next + QStringLiteral(".log")), &problem);
    ASSERT_EQ(newRows.size(), 1u) << problem.toStdString();
    EXPECT_EQ(newRows[0].start, u"0:00.000");
    EXPECT_EQ(newRows[0].time, u"10:00:00");
    EXPECT_GT(parseMs(newRows[0].finish), 0);
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
}

TEST_F(Automation, AnHourOfSilenceLeavesNoEmptyFileAndTheChangeComesEveryHour) {
    make(at(kToday, 9, 59, 0));
    w->CreatenewFileeveryHour1->trigger();
    w->ReadyBtn->click();
    runTo(at(kToday, 10, 0, 2));
    for (int i = 0; i < 4; ++i)
        step(loud());
    runTo(at(kToday, 11, 0, 2));
    EXPECT_TRUE(recording());
    // The silent minute's file is gone; the hour with a transmission is kept.
    EXPECT_EQ(wavFiles(),
              (QStringList{QStringLiteral("14Mar2026-100001.wav"), QStringLiteral("14Mar2026-110001.wav")}));
    EXPECT_GT(dataBytes(f.dir.filePath(QStringLiteral("14Mar2026-100001.wav"))), 0);
}

TEST_F(Automation, AnEventsFinishClosesTheFileTheHourlyChangeOpened) {
    make(at(kToday, 11, 59, 0));
    w->CreatenewFileeveryHour1->trigger();
    setEvent(at(kToday, 11, 59, 50), at(kToday, 12, 0, 30));
    w->ReadyBtn->click();
    runTo(at(kToday, 11, 59, 55));
    ASSERT_TRUE(recording());
    for (int i = 0; i < 4; ++i)
        step(loud());
    runTo(at(kToday, 12, 0, 2));
    ASSERT_TRUE(recording());
    EXPECT_EQ(w->EditRecFilename,
              QDir(f.dir.path()).absoluteFilePath(QStringLiteral("14Mar2026-120001.wav")));
    EXPECT_EQ(w->StatusPanel(1), u"Mode: Programmed");
    EXPECT_TRUE(w->StartCheck->isChecked());
    EXPECT_TRUE(w->ProgramEndTimer->isActive());
    const auto closed = runUntil([&] { return !recording(); }, at(kToday, 12, 2, 0));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->time().toString(u"HH:mm:ss"), u"12:00:30");
    EXPECT_FALSE(w->StartCheck->isChecked());
    runTo(at(kToday, 13, 0, 5));
    EXPECT_FALSE(recording());
    EXPECT_EQ(wavFiles(),
              (QStringList{QStringLiteral("14Mar2026-115950.wav"), QStringLiteral("14Mar2026-120001.wav")}));
}

struct LateRecordCase {
    const char *name;
    QTime pressed;  // Record, in the hour after 10:00 or just before it
    QStringList files;
};

void PrintTo(const LateRecordCase &c, std::ostream *os) {
    *os << c.name;
}

class RecordNearTheHour : public Automation, public ::testing::WithParamInterface<LateRecordCase> {};

// Every recording started with the switch on is changed at the next hour that begins after it
// started; one started within an hour's first second is not changed at once.
TEST_P(RecordNearTheHour, IsChangedAtTheNextHourThatBeginsAfterIt) {
    const LateRecordCase &c = GetParam();
    make(at(kToday, 9, 59, 58));
    w->CreatenewFileeveryHour1->trigger();
    runTo(QDateTime(kToday, c.pressed));
    w->ReadyBtn->click();
    ASSERT_TRUE(recording());
    step(loud());
    step(loud());
    step(loud());
    runTo(at(kToday, 11, 0, 10));
    EXPECT_TRUE(recording());
    EXPECT_EQ(w->StatusPanel(4), u"File On Hour: Enabled");
    EXPECT_EQ(wavFiles(), c.files);
    for (const QString &file : c.files)
        if (file != c.files.back()) {
            EXPECT_GT(dataBytes(f.dir.filePath(file)), 0) << file.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(
    Automation, RecordNearTheHour,
    ::testing::Values(
        LateRecordCase{"InTheHoursFirstSecond",
                       QTime(10, 0, 0, 500),
                       {QStringLiteral("14Mar2026-100000.wav"), QStringLiteral("14Mar2026-110001.wav")}},
        LateRecordCase{"InTheHoursSecondSecond",
                       QTime(10, 0, 1, 250),
                       {QStringLiteral("14Mar2026-100001.wav"), QStringLiteral("14Mar2026-110001.wav")}},
        LateRecordCase{"JustBeforeTheHour",
                       QTime(9, 59, 59, 0),
                       {QStringLiteral("14Mar2026-095959.wav"), QStringLiteral("14Mar2026-100001.wav"),
                        QStringLiteral("14Mar2026-110001.wav")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Automation, SwitchedOnDuringARecordingItChangesAtTheNextHour) {
    make(at(kToday, 9, 30, 0));
    w->ReadyBtn->click();
    step(loud());
    step(loud());
    runTo(at(kToday, 10, 20, 0));
    w->CreatenewFileeveryHour1->trigger();
    step();
    EXPECT_EQ(wavFiles(), QStringList{QStringLiteral("14Mar2026-093000.wav")});
    runTo(at(kToday, 11, 0, 2));
    EXPECT_EQ(wavFiles(),
              (QStringList{QStringLiteral("14Mar2026-093000.wav"), QStringLiteral("14Mar2026-110001.wav")}));
}

TEST_F(Automation, SwitchedOffTheRecordingRunsOnInOneFile) {
    make(at(kToday, 9, 59, 50));
    w->CreatenewFileeveryHour1->trigger();
    w->ReadyBtn->click();
    w->CreatenewFileeveryHour1->trigger();
    EXPECT_EQ(w->StatusPanel(4), u"File On Hour: Disabled");
    EXPECT_FALSE(w->CreatenewFileeveryHour1->isChecked());
    EXPECT_EQ(w->FOH, u"0");
    EXPECT_FALSE(w->OnHour->isActive());
    runTo(at(kToday, 10, 0, 5));
    EXPECT_TRUE(recording());
    EXPECT_EQ(wavFiles(), QStringList{QStringLiteral("14Mar2026-095950.wav")});
}

TEST_F(Automation, HourWithNoRecordingOpenPassesAndTheChangeKeepsWaiting) {
    make(at(kToday, 9, 59, 0));
    w->CreatenewFileeveryHour1->trigger();
    runTo(at(kToday, 10, 0, 5));
    EXPECT_FALSE(recording());
    EXPECT_TRUE(w->OnHour->isActive());
    w->ReadyBtn->click();
    step(loud());
    step(loud());
    runTo(at(kToday, 11, 0, 2));
    EXPECT_EQ(wavFiles(), (QStringList{QStringLiteral("14Mar2026-100005.wav"), QStringLiteral("14Mar2026-110001.wav")}));
}

// ---- Closing during a burst -------------------------------------------------------------------

struct BurstCloseCase {
    const char *name;
    std::function<void(Automation &)> close;
};

void PrintTo(const BurstCloseCase &c, std::ostream *os) {
    *os << c.name;
}

class CloseDuringABurst : public Automation, public ::testing::WithParamInterface<BurstCloseCase> {};

// However a recording ends during a burst, the burst's row ends where the recording ends.
TEST_P(CloseDuringABurst, FinishesTheRowAtTheRecordingsLength) {
    make(at(kToday, 0, 20, 40));
    setEvent(at(kToday, 0, 20, 45), at(kToday, 0, 20, 55));
    w->StartCheck->click();  // unticked: an ordinary recording unless the case arms it
    GetParam().close(*this);
    ASSERT_FALSE(recording());
    const QString path = w->EditRecFilename;
    QFile log(QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    ASSERT_TRUE(text.endsWith("\r\n")) << text.toStdString();
    // Its rows (a full disk adds a notice line after them).
    std::vector<LogRow> rows;
    for (const QString &line : QString::fromLatin1(text).split(QStringLiteral("\r\n")).mid(2)) {
        LogRow row;
        if (parseRow(line, &row))
            rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 1u) << text.toStdString();
    const qint64 length = dataBytes(path) * 1000 / 8000;
    EXPECT_GT(length, 0);
    EXPECT_NEAR(parseMs(rows[0].finish), length, 1);
    EXPECT_EQ(parseMs(rows[0].duration), parseMs(rows[0].finish) - parseMs(rows[0].start));
}

void recordLoudly(Automation &t) {
    t.w->ReadyBtn->click();
    for (int i = 0; i < 8; ++i)
        t.step(loud());
}

INSTANTIATE_TEST_SUITE_P(Automation, CloseDuringABurst,
                         ::testing::Values(BurstCloseCase{"Close",
                                                          [](Automation &t) {
                                                              recordLoudly(t);
                                                              t.w->StopBtn->click();
                                                          }},
                                           BurstCloseCase{"FullDisk",
                                                          [](Automation &t) {
                                                              recordLoudly(t);
                                                              t.f.diskSpace.free = 1000;
                                                              t.step(loud());
                                                          }},
                                           BurstCloseCase{"LostInput",
                                                          [](Automation &t) {
                                                              recordLoudly(t);
                                                              t.f.capture.unplug(
                                                                  QStringLiteral("The input was removed."));
                                                          }},
                                           BurstCloseCase{"EventFinish",
                                                          [](Automation &t) {
                                                              t.w->StartCheck->click();
                                                              t.w->ReadyBtn->click();
                                                              while (!t.w->StopBtn->isEnabled())
                                                                  t.step();
                                                              while (t.w->StopBtn->isEnabled())
                                                                  t.step(loud());
                                                          }}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Unticking the event box ------------------------------------------------------------------

TEST_F(Automation, UntickingTheBoxBeforeTheFirstCheckDisarmsTheEvent) {
    make(at(kToday, 9, 0, 0));
    setEvent(at(kToday, 9, 0, 5), at(kToday, 9, 1, 0));
    w->ReadyBtn->click();
    ASSERT_TRUE(w->ProgramStartTimer->isActive());
    w->StartCheck->click();  // within the first second
    EXPECT_FALSE(w->ProgramStartTimer->isActive());
    EXPECT_TRUE(w->LogWin->isEnabled());
    EXPECT_TRUE(w->StopBtn2->isHidden());
    EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
    runTo(at(kToday, 9, 2, 0));
    EXPECT_FALSE(recording());
    EXPECT_TRUE(wavFiles().isEmpty());
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
}

// ---- The two switches and start-up ---------------------------------------------------------

TEST_F(Automation, MenuSwitchesFlipTheirPanelCheckAndStoredText) {
    make();
    struct Switch {
        QAction *item;
        const QString *field;
        int panel;
        const char *on, *off;
    };
    for (const Switch &s : {Switch{w->RecordonStartup1, &w->ROS, 3, "Record On Startup: Enabled",
                                   "Record On Startup: Disabled"},
                            Switch{w->CreatenewFileeveryHour1, &w->FOH, 4, "File On Hour: Enabled",
                                   "File On Hour: Disabled"}}) {
        s.item->trigger();
        EXPECT_TRUE(s.item->isChecked());
        EXPECT_EQ(*s.field, u"1");
        EXPECT_EQ(w->StatusPanel(s.panel), QString::fromLatin1(s.on));
        s.item->trigger();
        EXPECT_FALSE(s.item->isChecked());
        EXPECT_EQ(*s.field, u"0");
        EXPECT_EQ(w->StatusPanel(s.panel), QString::fromLatin1(s.off));
    }
    EXPECT_EQ(w->RecordonStartup1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(w->CreatenewFileeveryHour1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    EXPECT_FALSE(recording());  // record on start-up acts only at the next start
    w->Exit1Click(w->Exit1);
    EXPECT_TRUE(f.settingsText().contains(u"ROS=0"));
    EXPECT_TRUE(f.settingsText().contains(u"FOH=0"));
}

struct StartupCase {
    const char *name;
    const char *ros, *foh;
    bool recordsAtStart, hourly;
    QStringList files;  // after the run to 11:00:02
};

void PrintTo(const StartupCase &c, std::ostream *os) { *os << c.name; }

class StartupSwitches : public Automation, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupSwitches, StoredSwitchesActFromStartUp) {
    const StartupCase &c = GetParam();
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nROS=%1\nFOH=%2\n").arg(QLatin1String(c.ros), QLatin1String(c.foh)));
    make();
    // Before the window is ever shown.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(recording(), c.recordsAtStart);
    EXPECT_EQ(w->OnHour->isActive(), c.hourly);
    EXPECT_EQ(w->CreatenewFileeveryHour1->isChecked(), c.hourly);
    EXPECT_EQ(w->RecordonStartup1->isChecked(), c.recordsAtStart);
    if (c.recordsAtStart) {
        EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
        EXPECT_TRUE(f.capture.running);
        step(loud());
        step(loud());  // a transmission in the first file
    }
    runTo(at(kToday, 11, 0, 2));
    EXPECT_EQ(wavFiles(), c.files);
    EXPECT_TRUE(errors().isEmpty()) << errors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupSwitches,
    ::testing::Values(
        // The hour from 10:00 got no sound: its file is not kept.
        StartupCase{"Both",
                    "1",
                    "1",
                    true,
                    true,
                    {QStringLiteral("14Mar2026-092653.wav"), QStringLiteral("14Mar2026-110001.wav")}},
        StartupCase{"RecordOnly", "1", "0", true, false, {QStringLiteral("14Mar2026-092653.wav")}},
        StartupCase{"HourlyOnly", "0", "1", false, true, {}},
        StartupCase{"Neither", "0", "0", false, false, {}}),
    [](const ::testing::TestParamInfo<StartupCase> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// ---- A prefix list that cannot be read at start-up ---------------------------------------------

struct BadListCase {
    const char *name;
    std::function<bool(const QString &path)> make;  // puts something unreadable at path
    bool reported;                                  // an error box names the list
};

void PrintTo(const BadListCase &c, std::ostream *os) {
    *os << c.name;
}

class BadPrefixList : public Automation, public ::testing::WithParamInterface<BadListCase> {};

// The rest of start-up still runs: the other list, record on start-up and the hourly switch;
// what could not be read is reported once start-up is done.
TEST_P(BadPrefixList, StartUpGoesOnAndRecords) {
    const BadListCase &c = GetParam();
    ASSERT_TRUE(c.make(f.dir.filePath(QStringLiteral("prefix.txt"))));
    QFile mylist(f.dir.filePath(QStringLiteral("mylist.txt")));
    ASSERT_TRUE(mylist.open(QIODevice::WriteOnly));
    mylist.write("XQ9 my own entry\r\n");
    mylist.close();
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nROS=1\nFOH=1\n"));
    f.clock.current = at(kToday, 9, 26, 53);
    w = &f.make();
    EXPECT_TRUE(recording());
    EXPECT_EQ(w->StatusPanel(3), u"Record On Startup: Enabled");
    EXPECT_EQ(w->StatusPanel(4), u"File On Hour: Enabled");
    EXPECT_TRUE(w->OnHour->isActive());
    EXPECT_EQ(w->MyListTable.search(QStringLiteral("XQ9")), 1);
    EXPECT_EQ(wavFiles(), QStringList{QStringLiteral("14Mar2026-092653.wav")});
    if (c.reported) {
        ASSERT_EQ(f.dialogs.errors.size(), 1);
        EXPECT_TRUE(f.dialogs.errors[0].startsWith(u"Cannot read prefix.txt"))
            << f.dialogs.errors[0].toStdString();
    } else {
        EXPECT_TRUE(f.dialogs.errors.isEmpty()) << errors().toStdString();
        // Read no further than the table holds: the first entry is cut, the rest are empty.
        EXPECT_EQ(w->PrefixTable.entry(1).line.size(), kPrefixLineCut);
        EXPECT_TRUE(w->PrefixTable.entry(2).line.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Automation, BadPrefixList,
    ::testing::Values(BadListCase{"Folder", [](const QString &p) { return QDir().mkdir(p); }, true},
                      BadListCase{"Fifo",
                                  [](const QString &p) {
                                      return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0;
                                  },
                                  true},
                      // 50 MB of one line, made sparse at once.
                      BadListCase{"BigWithoutLineBreaks",
                                  [](const QString &p) {
                                      QFile big(p);
                                      return big.open(QIODevice::WriteOnly) && big.write("K1ABC ") == 6
                                             && big.resize(50LL * 1000 * 1000);
                                  },
                                  false}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
