// SPDX-License-Identifier: GPL-3.0-or-later
// The recording commands, the gate and the recording displays through the main window, with
// a capture device the test feeds, the fake clock and the fake disk. Recordings go to a
// temporary current directory and are checked with our reader and with soxi.
#include "support/CaptureBuffers.h"
#include "support/AudioRig.h"
#include "support/FormFixture.h"

#include "log/LogText.h"
#include "playback/WavePlayer.h"
#include "recording/Wave.h"
#include "shell/Texts.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMOscope.h"
#include "widgets/TMMSlider.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using capturebuffers::kBuffer;
using capturebuffers::quiet;
using capturebuffers::square;

// The colours of the status label's background: red while buffers are written, green in Standby.
// The first test checks them along with the label's text.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

// The generated sound is cut to exactly one capture buffer, so one arrive() hands over one whole
// buffer and the size checks can count in multiples of kBuffer. Tones of different amplitude have
// different bytes, which lets a test see which buffers reached the file.
QByteArray tone(double amplitude = 0.5) {
    return audiorig::tone(audiorig::Pcm{}, 1000, 251, amplitude).left(kBuffer);
}

// Asks an external reader about the file, so that a mistake shared by our writer and our reader
// does not pass unnoticed. If soxi cannot be started or takes longer than ten seconds, the result
// is an empty or partial text and the comparison in the test fails.
QString soxi(const QString &option, const QString &path) {
    QProcess p;
    p.start(QStringLiteral("soxi"), {option, path});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The base fixture supplies f, which holds the fakes (clock, capture, dialogs, disk space,
// temporary folder), and w, the main window under test. The timers' handlers are called directly
// by the tests, so the moment of each update is part of the test and not of real time.
class RecordingWindow : public WindowTest<> {
protected:
    // One capture buffer arriving: the clock first moves on by a buffer's time, as it does
    // between two buffers of the real input.
    void arrive(const QByteArray &b) {
        // The clock has to move before the delivery, so that whatever reads the time while the
        // buffer is handled sees the moment of its arrival. Two buffers move it by 500 ms, which
        // the test of recordings in the same second counts on.
        f.clock.advanceMs(250);
        // The tests look at labels and levels as soon as arrive() returns, so the buffer must have
        // gone through the whole chain by the end of this call.
        f.capture.deliver(b);
    }
    // Both commands go through click(), which Qt ignores on a disabled button. A recording that
    // starts here therefore also shows that Record was enabled at that point.
    void record() { w->ReadyBtn->click(); }
    void closeRecording() { w->StopBtn->click(); }

    // The window reports the recording with its absolute path, so the expected path is made
    // absolute too.
    QString datedPath(const QString &base) const { return QDir(f.dir.path()).absoluteFilePath(base); }
    QStringList wavFiles() const { return QDir(f.dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files); }
};

// The gate judges a buffer on the level left by the one before it. With quiet, quiet, t1, t2, t3,
// s3, quiet, quiet arriving, t1 opens the gate for t2, and s3 closes it for the quiet buffer after
// it. The file gets t2, t3 and s3: 3 x 2004 = 6012 bytes.
TEST_F(RecordingWindow, RecordWritesOnlyTheBuffersAfterALoudOneAndClosesIntoThePlayer) {
    record();
    const QString path = datedPath(QStringLiteral("14Mar2026-092653.wav"));
    EXPECT_EQ(w->Datelbl, u"14Mar2026-");
    EXPECT_EQ(w->Timelbl, u"092653");
    EXPECT_EQ(w->EditRecFilename, path);
    EXPECT_EQ(w->EditRecFilename2->text(), path);
    EXPECT_EQ(w->LogPath, u"14Mar2026-092653");
    EXPECT_EQ(w->Logfilename, u"14Mar2026-092653.log");
    EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
    EXPECT_FALSE(w->ReadyBtn->isEnabled());
    EXPECT_TRUE(w->StopBtn->isEnabled());
    EXPECT_TRUE(w->PauseBtn->isEnabled());
    EXPECT_FALSE(w->StartInput->isEnabled());
    EXPECT_FALSE(w->NewBtn->isEnabled());  // Disablecomps
    EXPECT_FALSE(w->On1->isEnabled());
    EXPECT_FALSE(w->btnplay->isEnabled());
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(f.capture.format.sampleRate, 8000);
    EXPECT_EQ(f.capture.format.bitsPerSample, 8);
    EXPECT_EQ(f.capture.format.channels, 1);

    // Three amplitudes make the three tones differ, so the comparison with t2 + t3 + s3 below
    // would also catch a swapped or repeated buffer, which a size check alone would miss.
    const QByteArray t1 = tone(0.5), t2 = tone(0.6), t3 = tone(0.7), s3 = quiet();
    arrive(quiet());
    arrive(quiet());
    arrive(t1);  // rises above the trigger: judged on the quiet before it, left out
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    EXPECT_GT(w->MMLevel1->value(), 10);  // the bar shows it at once
    arrive(t2);  // written
    EXPECT_EQ(w->StatusLbl->text(), u"Recording");
    EXPECT_EQ(w->StatusLbl->palette().color(QPalette::Window), kRed);
    EXPECT_EQ(w->Shape1->palette().color(QPalette::Window), kRed);
    EXPECT_EQ(w->trackbar1->thumbColor(), kRed);
    EXPECT_EQ(w->FileBytesLbl->text(), FormatFileSize(0));  // the size before this buffer
    arrive(t3);
    EXPECT_EQ(w->FileBytesLbl->text(), FormatFileSize(kBuffer));
    arrive(s3);  // first quiet buffer after the sound: still written
    EXPECT_EQ(w->StatusLbl->text(), u"Recording");
    arrive(quiet());  // judged on the quiet s3: left out
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    EXPECT_EQ(w->StatusLbl->palette().color(QPalette::Window), kGreen);
    EXPECT_EQ(w->trackbar1->thumbColor(), w->trackbar1->palette().color(QPalette::Button));
    arrive(quiet());

    // The recorded time is brought up to date by this handler, not by the arriving buffers. 6012
    // samples at 8000 a second are 751.5 ms, which is rounded up to 752.
    w->PosTimerTimer(w->PosTimer);
    EXPECT_EQ(w->RecordedMs, 752);  // 6012 samples at 8 kHz
    EXPECT_EQ(w->ActualRecordTime, u"0:00.752");

    closeRecording();
    // The collected error texts are printed on failure, since a message box of the fake dialogs is
    // not visible anywhere else.
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_EQ(wavFiles(), QStringList{QStringLiteral("14Mar2026-092653.wav")});
    TMMWave wave;
    wave.setFileName(path);
    ASSERT_TRUE(wave.isValid());
    EXPECT_EQ(wave.dataSize(), 3 * kBuffer);
    EXPECT_EQ(wave.readData(0, 3 * kBuffer), t2 + t3 + s3);
    EXPECT_EQ(wave.info("ISFT"), u"Sentrel");
    // The file is 72 bytes longer than its samples, here 72 + 6012 = 6084. The same 72 bytes
    // appear in the other size checks, so a change in what is stored beside the samples, such as
    // the ISFT text, has to be followed there too.
    EXPECT_EQ(QFileInfo(path).size(), 72 + 3 * kBuffer);
    // At 8 bits and one channel a sample is one byte, so the number of samples soxi reports equals
    // the number of data bytes.
    EXPECT_EQ(soxi(QStringLiteral("-s"), path), QString::number(3 * kBuffer));
    EXPECT_EQ(soxi(QStringLiteral("-r"), path), u"8000");

    // Closed and loaded into the player.
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    EXPECT_FALSE(w->StopBtn->isEnabled());
    EXPECT_FALSE(w->PauseBtn->isEnabled());
    EXPECT_TRUE(w->StartInput->isEnabled());
    EXPECT_TRUE(w->NewBtn->isEnabled());
    EXPECT_TRUE(w->On1->isEnabled());
    EXPECT_TRUE(w->btnplay->isEnabled());
    EXPECT_TRUE(w->LogWin->isEnabled());
    EXPECT_TRUE(w->EditRecFilename2->text().isEmpty());
    EXPECT_EQ(w->EditPlayFilename->text(), path);
    EXPECT_EQ(w->FileLength->text(), u"0:00.752");
    // The play slider counts in milliseconds, so its maximum is the same 752 that the length text
    // shows as 0:00.752.
    EXPECT_EQ(w->PlaySlider->maxValue(), 752);
    EXPECT_EQ(w->PlaySlider->position(), 0);
    EXPECT_EQ(w->PlaySizeLbl->text(), FormatFileSize(72 + 3 * kBuffer));
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    EXPECT_EQ(w->FileBytesLbl->text(), u"0 KB");
    EXPECT_EQ(w->StatusPanel(1), u"Mode: OTR");
    EXPECT_FALSE(f.capture.opened);
    EXPECT_FALSE(w->MMConnector1->IsOpen());
    // The level of the last sound does not stay on the bar: closing the input puts it back to
    // zero.
    EXPECT_EQ(w->MMLevel1->value(), 0);
}

// The value 11 comes from an 8-bit deviation of 15; a trigger of 11 then equals the level.
TEST_F(RecordingWindow, LevelEqualToTheTriggerKeepsTheGateAsItWas) {
    // A level above the trigger opens the gate, one below closes it, and an equal one leaves it as
    // it is. The equal case is met here while the gate is open, so the buffer after square(15) is
    // still written.
    w->trackbar1->setPosition(11);
    record();
    arrive(square(60));  // left out
    arrive(square(60));  // written
    arrive(square(15));  // written, on the loud level before it
    arrive(quiet());     // the level of square(15) is 11, the trigger: still written
    EXPECT_EQ(w->StatusLbl->text(), u"Recording");
    arrive(quiet());     // level 0: left out
    arrive(quiet());
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    closeRecording();
    TMMWave wave;
    wave.setFileName(datedPath(QStringLiteral("14Mar2026-092653.wav")));
    // Six buffers arrive. The first is judged on the silence before it and the last two on level 0
    // or a closed gate, which leaves the second, third and fourth: 3 x 2004 = 6012 bytes.
    EXPECT_EQ(wave.dataSize(), 3 * kBuffer);
}

// At a trigger of 100 even the loudest square wave cannot rise above the trigger, so the gate
// stays shut through all six buffers. Closing then puts four zero bytes into the file, which makes
// it 72 + 4 = 76 bytes long, and loads it into the player like any other recording.
TEST_F(RecordingWindow, TriggerOfOneHundredGivesFourZeroBytes) {
    w->trackbar1->setPosition(100);
    record();
    for (int i = 0; i < 6; ++i)
        arrive(square(127));
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
    closeRecording();
    const QString path = datedPath(QStringLiteral("14Mar2026-092653.wav"));
    TMMWave wave;
    wave.setFileName(path);
    EXPECT_EQ(wave.dataSize(), 4);
    EXPECT_EQ(wave.readData(0, 4), QByteArray(4, '\0'));
    EXPECT_EQ(QFileInfo(path).size(), 76);
    EXPECT_EQ(w->EditPlayFilename->text(), path);
}

// Monitoring opens the input and feeds the displays without naming a file; StopInput is true while
// it lasts. Record stays enabled meanwhile, and a click on it turns the running monitor into a
// recording without a Stop Input in between.
TEST_F(RecordingWindow, MonitorMovesTheDisplaysWritesNothingThenRecordTakesOver) {
    w->StartInput->click();
    EXPECT_EQ(w->StartInput->text(), u"Stop Input");
    EXPECT_TRUE(w->StopInput);
    EXPECT_FALSE(w->NewBtn->isEnabled());
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    EXPECT_FALSE(w->StopBtn->isEnabled());
    EXPECT_TRUE(f.capture.running);
    arrive(tone());
    arrive(tone());
    EXPECT_GT(w->MMLevel1->value(), 10);
    // The meter has to show something between its lower end, sensitivity(), and full scale at 0
    // dB; resting at either end would mean the tone had not reached it.
    EXPECT_LT(w->MMMeter1->levelDb(), 0.0);
    EXPECT_GT(w->MMMeter1->levelDb(), w->MMMeter1->sensitivity());
    EXPECT_FALSE(w->MMOscope1->trace().isEmpty());
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");  // the gate rests while monitoring
    // With no recording named, the handler sets the recorded time to -1 instead of 0, so that "no
    // file" can be told from "nothing written yet".
    w->PosTimerTimer(w->PosTimer);
    EXPECT_EQ(w->RecordedMs, -1);  // no file named
    EXPECT_TRUE(wavFiles().isEmpty());

    // Taking over ends the monitoring state as well: the flag is cleared and the caption goes back
    // to Monitor Input, although the button itself is now disabled until the recording is closed.
    record();
    EXPECT_FALSE(w->StopInput);
    EXPECT_FALSE(w->StartInput->isEnabled());
    EXPECT_EQ(w->StartInput->text(), u"Monitor Input");
    EXPECT_TRUE(w->StopBtn->isEnabled());
    EXPECT_EQ(wavFiles(), QStringList{QStringLiteral("14Mar2026-092653.wav")});
    arrive(tone());
    // The second tone is judged on the first, so the gate is open here whether or not the level
    // from the monitoring was carried over into the recording.
    arrive(tone());
    EXPECT_EQ(w->StatusLbl->text(), u"Recording");
    closeRecording();

    // Stop Input ends monitoring the same way.
    w->StartInput->click();
    // The same button starts and stops monitoring, so the second click closes the input and gives
    // the idle window its commands back.
    w->StartInput->click();
    EXPECT_EQ(w->StartInput->text(), u"Monitor Input");
    EXPECT_FALSE(w->StopInput);
    EXPECT_FALSE(f.capture.opened);
    EXPECT_TRUE(w->NewBtn->isEnabled());
}

// Pausing acts on the input and not on the gate. The caption of the button is separate from both:
// it changes with clicks, and neither closing nor a new recording sets it back.
TEST_F(RecordingWindow, PauseHoldsTheInputAndTheCaptionSurvivesClose) {
    record();
    arrive(tone());
    arrive(tone());  // writing
    w->PauseBtn->click();
    EXPECT_EQ(w->PauseBtn->text(), u"Resume");
    arrive(tone());  // no buffer reaches the chain while paused
    arrive(tone());
    // The label still says Recording because the gate changes its state when a buffer is judged,
    // and none arrives during the pause.
    EXPECT_EQ(w->StatusLbl->text(), u"Recording");
    w->PauseBtn->click();
    EXPECT_EQ(w->PauseBtn->text(), u"Pause");
    arrive(tone());
    // Closing while paused is what leaves the caption at Resume for the next recording.
    w->PauseBtn->click();
    closeRecording();
    EXPECT_EQ(w->PauseBtn->text(), u"Resume");
    EXPECT_FALSE(w->PauseBtn->isEnabled());
    TMMWave wave;
    wave.setFileName(datedPath(QStringLiteral("14Mar2026-092653.wav")));
    // Five tones arrived. The first is left out by the gate and the next two after the second are
    // held back by the pause, so the second and the fifth remain: 2 x 2004 = 4008 bytes. The fifth
    // is written at once because the level from before the pause is still the loud one.
    EXPECT_EQ(wave.dataSize(), 2 * kBuffer);

    f.clock.advanceMs(1000);
    // The new recording runs although the button still says Resume, so caption and input disagree
    // until the first click.
    record();
    EXPECT_TRUE(w->PauseBtn->isEnabled());
    EXPECT_EQ(w->PauseBtn->text(), u"Resume");
    w->PauseBtn->click();  // restarts a running input: no effect but the caption
    EXPECT_EQ(w->PauseBtn->text(), u"Pause");
    EXPECT_FALSE(w->WaveIn1->Paused());
    arrive(tone());
    arrive(tone());
    EXPECT_EQ(w->StatusLbl->text(), u"Recording");
    closeRecording();
    wave.setFileName(w->EditPlayFilename->text());
    // The loud end of the recording before does not open the gate of this one: its first tone is
    // left out again and just the second is written, 2004 bytes.
    EXPECT_EQ(wave.dataSize(), kBuffer);
}

// A name is taken when a recording or a log of that name exists. The number is added to the
// recording, the log path and the log name alike, so that the two files of a recording keep
// belonging together.
TEST_F(RecordingWindow, RecordingsStartedInTheSameSecondGetTheirOwnNames) {
    record();
    arrive(tone());
    arrive(tone());
    closeRecording();
    const QString first = datedPath(QStringLiteral("14Mar2026-092653.wav"));
    // Remembered so that the check after the second recording can show that the first file was not
    // opened again and overwritten.
    const qint64 firstSize = QFileInfo(first).size();

    record();  // the clock has moved by half a second: same second
    EXPECT_EQ(w->EditRecFilename, datedPath(QStringLiteral("14Mar2026-092653-2.wav")));
    EXPECT_EQ(w->LogPath, u"14Mar2026-092653-2");
    EXPECT_EQ(w->Logfilename, u"14Mar2026-092653-2.log");
    closeRecording();
    EXPECT_EQ(QFileInfo(first).size(), firstSize);

    // A log alone also keeps its name.
    QFile log(QStringLiteral("14Mar2026-092653-3.log"));
    // An empty log is enough to occupy the name; its contents play no part. The relative path
    // lands in the temporary folder, which is the current directory during the test.
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.close();
    record();
    // The number 2 is taken by a recording and 3 by the log alone, so the first free one is 4.
    EXPECT_EQ(w->EditRecFilename, datedPath(QStringLiteral("14Mar2026-092653-4.wav")));
    closeRecording();
    // The first recording, -2 and -4. The second and third got no sound, yet they count as files
    // as well.
    EXPECT_EQ(wavFiles().size(), 3);
}

// A failing start of the input. An empty openError or startError lets that step succeed, and
// message is the beginning of the error text the user should get.
struct StartFailure {
    const char *name;
    const char *openError;
    const char *startError;
    const char *message;
};
// Googletest finds this by argument-dependent lookup and prints the case's name on failure;
// without it the parameter would appear as raw bytes.
void PrintTo(const StartFailure &c, std::ostream *os) { *os << c.name; }

// The fixture already is a googletest fixture through its base, so the parameter is added with
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class RecordStartFailure : public RecordingWindow, public ::testing::WithParamInterface<StartFailure> {};

// Whichever step fails, the window has to return to the idle state completely: one error, no name
// shown, no file, nothing in the player. The second half of the test then proves it by recording
// normally in the same window.
TEST_P(RecordStartFailure, ReportsTheStepAndLeavesNoRecordingBehind) {
    const StartFailure &c = GetParam();
    f.capture.openError = QString::fromUtf8(c.openError);
    f.capture.startError = QString::fromUtf8(c.startError);
    record();
    // An ASSERT, because the lines below read errors[0], which does not exist in an empty list.
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    // The step and the system's text, then where an input is chosen.
    EXPECT_TRUE(f.dialogs.errors[0].startsWith(QString::fromUtf8(c.message) + QStringLiteral("\n\n")))
        << f.dialogs.errors[0].toStdString();
    EXPECT_TRUE(f.dialogs.errors[0].contains(u"F7"));
    // No recording runs: nothing to pause, no name of a file that does not exist, no empty
    // file (the start step fails after the file was created) and nothing in the player.
    EXPECT_TRUE(w->EditRecFilename.isEmpty());
    EXPECT_TRUE(w->EditRecFilename2->text().isEmpty());
    EXPECT_FALSE(w->PauseBtn->isEnabled());
    EXPECT_TRUE(wavFiles().isEmpty());
    EXPECT_TRUE(w->EditPlayFilename->text().isEmpty());
    EXPECT_FALSE(w->WaveIn1->Opened());
    EXPECT_FALSE(w->btnplay->isEnabled());  // nothing to play
    EXPECT_FALSE(w->StopBtn->isEnabled());
    // The window is idle again, as after a Close: every command of the idle window works.
    for (QWidget *c : std::initializer_list<QWidget *>{w->ReadyBtn, w->btnfile, w->LogWin, w->StartInput,
                                                       w->NewBtn, w->OpenLogFileBtn, w->StartCheck})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    for (QAction *a :
         {w->On1, w->Off1, w->Open1, w->Openwavfile1, w->OpenLogfile1, w->Restoreprogramdefaults1})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_EQ(w->StartInput->text(), u"Monitor Input");

    // Once the device works, Record starts a recording of its own.
    f.capture.openError.clear();
    f.capture.startError.clear();
    f.clock.advanceMs(1000);
    record();
    // Still the one error from the failed attempt: the successful start reports nothing.
    EXPECT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_TRUE(w->StopBtn->isEnabled());
    // The clock was moved on by 1000 ms, from 09:26:53 to 09:26:54, and the name has no number
    // because the failed attempt left no file or log in the way.
    EXPECT_EQ(w->EditRecFilename, datedPath(QStringLiteral("14Mar2026-092654.wav")));
    arrive(tone());
    arrive(tone());
    closeRecording();
    TMMWave wave;
    wave.setFileName(w->EditPlayFilename->text());
    // Of the two tones the gate leaves out the first, as at the start of any recording here.
    EXPECT_EQ(wave.dataSize(), kBuffer);
}

// The lambda turns the case name into the end of the test's name, so names may contain nothing but
// letters, digits and underscores, and must differ from each other. The other suites do the same.
INSTANTIATE_TEST_SUITE_P(
    Steps, RecordStartFailure,
    ::testing::Values(StartFailure{"open", "No such device", "", "WaveInOpen:\n\rNo such device"},
                      StartFailure{"start", "", "Device busy", "WaveInStart:\n\rDevice busy"}),
    [](const auto &info) { return std::string(info.param.name); });

// Monitoring fails at the open step with the same kind of message as Record. The window must stay
// usable, because the user may connect an input and simply try again.
TEST_F(RecordingWindow, MonitorWithoutAnInputLeavesTheWindowIdleAndWorksOnceThereIsOne) {
    f.capture.openError = QStringLiteral("No recording device is available (is the sound server running?).");
    w->StartInput->click();
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_TRUE(f.dialogs.errors[0].startsWith(u"WaveInOpen:\n\rNo recording device is available"));
    EXPECT_TRUE(f.dialogs.errors[0].contains(u"F7"));
    // The flag has to stay false after the failure. The button works as a toggle, and the click
    // further down must start monitoring and not stop one that never ran.
    EXPECT_FALSE(w->StopInput);
    EXPECT_EQ(w->StartInput->text(), u"Monitor Input");
    for (QWidget *c :
         std::initializer_list<QWidget *>{w->ReadyBtn, w->StartInput, w->NewBtn, w->OpenLogFileBtn})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    for (QAction *a : {w->Open1, w->Openwavfile1, w->OpenLogfile1, w->Restoreprogramdefaults1})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    f.capture.openError.clear();
    w->StartInput->click();
    EXPECT_TRUE(w->StopInput);
    EXPECT_EQ(w->StartInput->text(), u"Stop Input");
    EXPECT_EQ(f.dialogs.errors.size(), 1);
}

// Leaving the program closes a running recording first. Three tones arrive and the gate leaves out
// the first, so the file holds 4008 bytes of sound and is 72 + 4008 = 4080 bytes long.
TEST_F(RecordingWindow, ExitWhileRecordingLeavesACompleteFile) {
    record();
    arrive(tone());
    arrive(tone());
    arrive(tone());
    // The spy must be connected before the command runs, since a signal emitted earlier would not
    // be counted. The window asks for the end of the application through this signal, which lets
    // the test go on and look at the file.
    QSignalSpy ended(w, &TForm1::endApplication);
    w->Exit1Click(w->Exit1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(f.capture.opened);
    const QString path = datedPath(QStringLiteral("14Mar2026-092653.wav"));
    EXPECT_EQ(QFileInfo(path).size(), 72 + 2 * kBuffer);
    EXPECT_EQ(soxi(QStringLiteral("-s"), path), QString::number(2 * kBuffer));
    EXPECT_TRUE(f.settingsText().contains(QStringLiteral("Trigger")));
}

// Everything the input had already taken in must reach the file, including a buffer that was not
// full. The end is otherwise that of a normal Close, with the file loaded into the player.
TEST_F(RecordingWindow, LosingTheDeviceFinalisesTheRecordingWithEverythingCaptured) {
    record();
    arrive(tone());
    arrive(tone());  // writing
    const QByteArray part = tone().left(1000);
    // 1000 bytes at 8000 bytes a second last 125 ms, so the clock is moved by that and not by
    // arrive()'s time for a whole buffer.
    f.clock.advanceMs(125);
    f.capture.deliver(part);  // less than a buffer: waits in the input
    f.capture.unplug(QStringLiteral("The recording device was removed."));
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_EQ(f.dialogs.errors[0], u"The recording device was removed.");
    EXPECT_FALSE(w->StopBtn->isEnabled());
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    const QString path = datedPath(QStringLiteral("14Mar2026-092653.wav"));
    EXPECT_EQ(w->EditPlayFilename->text(), path);
    TMMWave wave;
    wave.setFileName(path);
    // The second tone and the rest of 1000 bytes: 2004 + 1000 = 3004. The rest is written because
    // the tone before it left the gate open.
    EXPECT_EQ(wave.dataSize(), kBuffer + 1000);
    EXPECT_EQ(wave.readData(kBuffer, 1000), part);
    EXPECT_EQ(soxi(QStringLiteral("-s"), path), QString::number(kBuffer + 1000));
}

// With no recording running there is no file to finish, so the loss is reported once and the
// window goes back to idle.
TEST_F(RecordingWindow, LosingTheDeviceWhileMonitoringReturnsToIdle) {
    w->StartInput->click();
    f.capture.unplug(QStringLiteral("gone"));
    EXPECT_EQ(f.dialogs.errors, QStringList{QStringLiteral("gone")});
    EXPECT_FALSE(w->StopInput);
    EXPECT_EQ(w->StartInput->text(), u"Monitor Input");
    EXPECT_TRUE(w->StartInput->isEnabled());
    EXPECT_TRUE(w->NewBtn->isEnabled());
    EXPECT_FALSE(w->WaveIn1->Opened());
}

// A full disk ends the recording, complete, and says so where an unattended user will look:
// a box that does not wait for an answer, standard error and the recording's log.
TEST_F(RecordingWindow, LowDiskSpaceEndsTheRecordingAndSaysSo) {
    record();
    // The first of the six tones is left out, so five are in the file when the space runs short: 5
    // x 2004 = 10020 bytes.
    for (int i = 0; i < 6; ++i)
        arrive(tone());
    w->StartTime1Timer(nullptr);  // a burst has begun: the log exists
    // The sum is 32768 + 2004 + 10240 = 45012 bytes, and this is one byte less. The next test
    // shows that a recording can start at exactly 45012.
    f.diskSpace.free = 32768 + kBuffer + 10240 - 1;
    // This buffer meets the full disk. It is not written, and the recording is closed with the
    // five buffers it already has.
    arrive(tone());
    EXPECT_TRUE(f.dialogs.errors.isEmpty());
    ASSERT_EQ(f.dialogs.notices.size(), 1);
    EXPECT_TRUE(f.dialogs.notices[0].startsWith(u"The disk is full: the recording "))
        << f.dialogs.notices[0].toStdString();
    EXPECT_FALSE(w->StopBtn->isEnabled());
    EXPECT_FALSE(f.capture.opened);
    TMMWave wave;
    wave.setFileName(datedPath(QStringLiteral("14Mar2026-092653.wav")));
    EXPECT_EQ(wave.dataSize(), 5 * kBuffer);
    EXPECT_EQ(w->EditPlayFilename->text(), wave.fileName());
    // The row of the burst is finished, then the notice follows it.
    QFile log(datedPath(QStringLiteral("14Mar2026-092653.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"));
    // Header, empty line, row, notice and the empty text after the last line break make five. The
    // check guards the reads of lines[2] and lines[3].
    ASSERT_GE(lines.size(), 5) << lines.join(u'|').toStdString();
    // The burst was still going on, so closing ends its row at the length of the recording. arg()
    // puts that time in both places marked %1.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",  %1,   %1").arg(FormatMilliseconds(wave.length()))))
        << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("Activity: ") + f.dialogs.notices[0]);
}

// The space is checked before a file is created, so a refusal leaves no empty recording behind and
// the window stays idle.
TEST_F(RecordingWindow, RecordOnAFullDiskIsRefusedWithTheReason) {
    f.diskSpace.free = 32768 + kBuffer + 10240 - 1;
    record();
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_TRUE(f.dialogs.errors[0].startsWith(u"Cannot record: the disk that holds "))
        << f.dialogs.errors[0].toStdString();
    EXPECT_TRUE(f.dialogs.errors[0].contains(u"is full"));
    EXPECT_TRUE(wavFiles().isEmpty());
    EXPECT_FALSE(w->StopBtn->isEnabled());
    EXPECT_TRUE(w->ReadyBtn->isEnabled());
    EXPECT_TRUE(w->NewBtn->isEnabled());
    // One byte more brings the free space to 45012, which is just enough: the limit itself is
    // allowed.
    f.diskSpace.free += 1;
    record();
    EXPECT_TRUE(w->StopBtn->isEnabled());
    EXPECT_EQ(f.dialogs.errors.size(), 1);
}

struct DiskWarningCase {
    const char *name;
    qint64 secondsOfSound;  // what the free space holds beyond the file's reserve, at 8000 bytes/s
    QString status;         // while in Standby
};
void PrintTo(const DiskWarningCase &c, std::ostream *os) {
    *os << c.name;
}

class DiskWarning : public RecordingWindow, public ::testing::WithParamInterface<DiskWarningCase> {};

// The warning follows the state word in the same label, so it must stay the same when Standby
// changes to Recording and disappear when the recording is closed, even though the disk is as full
// as before.
TEST_P(DiskWarning, TheStatusStripWarnsWhenLessThanTenMinutesAreLeft) {
    const DiskWarningCase &c = GetParam();
    record();
    // Set after the start, so that Record itself meets a roomy disk. With 599 seconds the value is
    // 45012 + 599 x 8000 = 4837012 bytes.
    f.diskSpace.free = 32768 + kBuffer + 10240 + c.secondsOfSound * 8000;
    f.clock.advanceMs(1000);
    // The new free space is shown after this handler has run.
    w->Timer2Timer(nullptr);
    EXPECT_EQ(w->StatusLbl->text(), c.status);
    arrive(tone());
    arrive(tone());
    EXPECT_TRUE(w->StatusLbl->text().startsWith(u"Recording"));
    // "Recording" has nine letters and "Standby" seven. What follows them is compared, which is
    // empty on both sides in the case without a warning.
    EXPECT_EQ(w->StatusLbl->text().mid(9), c.status.mid(7));
    closeRecording();
    EXPECT_EQ(w->StatusLbl->text(), u"Standby");
}

// Exactly 600 seconds give no warning. Below that the minutes are rounded down, so 599 seconds are
// shown as 9 minutes, and 59 seconds would be 0 and get their own wording.
INSTANTIATE_TEST_SUITE_P(
    Recording, DiskWarning,
    ::testing::Values(
        DiskWarningCase{"TenMinutes", 600, QStringLiteral("Standby")},
        DiskWarningCase{"JustUnderTen", 599,
                        QStringLiteral("Standby  -  Disk nearly full: 9 min of recording left")},
        DiskWarningCase{
            "UnderAMinute", 59,
            QStringLiteral("Standby  -  Disk nearly full: less than a minute of recording left")}),
    [](const auto &info) { return std::string(info.param.name); });

// The input moved to another one (the one in use was removed): the recording goes on, and
// its log says so where it happened: at once between bursts, after the row during one.
TEST_F(RecordingWindow, AMovedInputIsToldInTheLogAndTheRecordingGoesOn) {
    const QString text =
        QStringLiteral("The input in use (mic) was removed; the recording goes on from line.");
    const QString again =
        QStringLiteral("The input in use (line) was removed; the recording goes on from mic.");
    record();
    // A burst as the log sees it: the sound arrives, PosTimerTimer brings the recorded time up to
    // date, and StartTime1Timer then begins the row. The time must be current before the row is
    // begun.
    auto burst = [&](int loudBuffers) {
        for (int i = 0; i < loudBuffers; ++i) {
            arrive(tone());
            w->PosTimerTimer(nullptr);
        }
        w->StartTime1Timer(nullptr);
    };
    burst(2);
    // The first quiet buffer is still written and the second one shuts the gate, after which
    // EndTime1Timer can complete the row.
    arrive(quiet());
    w->PosTimerTimer(nullptr);
    arrive(quiet());
    w->PosTimerTimer(nullptr);
    w->EndTime1Timer(nullptr);  // one complete row
    f.capture.notice(text);
    burst(2);
    // The row of the second burst is only half written at this point, so the text has to wait
    // until closing has finished the row. Written at once it would split the line.
    f.capture.notice(again);  // during the second burst
    EXPECT_TRUE(w->StopBtn->isEnabled());
    EXPECT_TRUE(f.dialogs.errors.isEmpty());
    closeRecording();
    QFile log(datedPath(QStringLiteral("14Mar2026-092653.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7)
        << lines.join(u'|').toStdString();  // header, empty, row, notice, row, notice, ""
    EXPECT_EQ(lines[3], QStringLiteral("Activity: ") + text);
    EXPECT_FALSE(lines[4].startsWith(u"Activity"));
    EXPECT_EQ(lines[5], QStringLiteral("Activity: ") + again);
    TMMWave wave;
    wave.setFileName(datedPath(QStringLiteral("14Mar2026-092653.wav")));
    // From the first burst these are its second tone and the quiet buffer after it. The second
    // burst gives its second tone.
    EXPECT_EQ(wave.dataSize(), 3 * kBuffer);  // two buffers of the first burst, one of the second
}

TEST_F(RecordingWindow, SettingsGiveTheInputItsFormat) {
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nSample Rate=11025\nBit Rate=b16Bit\n"));
    // The fixture's window was made before these settings were written, so it is destroyed and a
    // new one is made. The old pointer in w is invalid from here until the next line replaces it.
    f.form.reset();
    w = &f.make();
    // Run by hand so that the settings read by the window are in force before they are checked and
    // a recording is started with them.
    w->SampleTimerTimer(w->SampleTimer);
    EXPECT_EQ(w->samplerate, u"11025");
    EXPECT_EQ(w->bitrate, u"b16Bit");
    record();
    EXPECT_EQ(f.capture.format.sampleRate, 11025);
    EXPECT_EQ(f.capture.format.bitsPerSample, 16);
    closeRecording();
    TMMWave wave;
    wave.setFileName(w->EditPlayFilename->text());
    EXPECT_EQ(wave.format().samplesPerSec, 11025u);
    EXPECT_EQ(wave.format().bitsPerSample, 16);
}

// One click on the spin button: the text before, the direction, and the text and the meter's decay
// expected after it.
struct DecayCase {
    const char *name;
    const char *before;
    bool up;
    const char *after;
    int decay;  // the level meter's decay afterwards
};
void PrintTo(const DecayCase &c, std::ostream *os) { *os << c.name; }

class DecaySpinner : public RecordingWindow, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(DecaySpinner, KeepsOneToTen) {
    const DecayCase &c = GetParam();
    // A decay set directly, without touching the text, marks whether the click passed a value on.
    // At a limit nothing is: from 10 upwards the text stays 10 and the decay stays 5.
    w->MMConnector1->SetDecay(5);
    w->EditDecay->setText(QString::fromUtf8(c.before));
    if (c.up)
        w->SpinButton1->upClick();
    else
        w->SpinButton1->downClick();
    EXPECT_EQ(w->EditDecay->text(), QString::fromUtf8(c.after));
    EXPECT_EQ(w->MMConnector1->Decay(), c.decay);
}

INSTANTIATE_TEST_SUITE_P(Steps, DecaySpinner,
                         ::testing::Values(DecayCase{"UpFrom3", "3", true, "4", 4},
                                           DecayCase{"UpFrom10", "10", true, "10", 5},
                                           DecayCase{"DownFrom2", "2", false, "1", 1},
                                           DecayCase{"DownFrom1", "1", false, "1", 5}),
                         [](const auto &info) { return std::string(info.param.name); });

// The held peak is what the gate is judged on, so a slow decay keeps quiet buffers above the
// trigger. Of seven buffers the first tone is left out and the other tone and five quiet ones are
// written, 6 x 2004 = 12024 bytes. In the first test the second quiet buffer was already left out.
TEST_F(RecordingWindow, SlowDecayKeepsTheGateOpenLonger) {
    w->EditDecay->setText(QStringLiteral("9"));
    w->SpinButton1->upClick();  // decay 10: the held peak falls by 0.08 dB a block
    record();
    arrive(tone());
    arrive(tone());
    for (int i = 0; i < 5; ++i)
        arrive(quiet());
    EXPECT_EQ(w->StatusLbl->text(), u"Recording");
    closeRecording();
    TMMWave wave;
    wave.setFileName(w->EditPlayFilename->text());
    EXPECT_EQ(wave.dataSize(), 6 * kBuffer);
}

TEST_F(RecordingWindow, RecordedTimeDigitsShowHoursAndCloseResetsMinutesAndSeconds) {
    // Set directly to avoid feeding an hour of sound: 3600000 + 2 x 60000 + 3 x 1000 = 3723000 ms.
    w->RecordedMs = 3723000;  // 1:02:03
    w->DrawRecordTime();
    EXPECT_EQ(w->rrhh->value(), 1);
    EXPECT_EQ(w->rrmm->value(), 2);
    EXPECT_EQ(w->rrss->value(), 3);
    record();
    closeRecording();
    // Closing sets back the minutes and seconds and leaves the hours digit alone. It changes with
    // the next DrawRecordTime, which shows 0 hours below.
    EXPECT_EQ(w->rrhh->value(), 1);
    EXPECT_EQ(w->rrmm->value(), 0);
    EXPECT_EQ(w->rrss->value(), 0);
    // The next recording's digits follow it from 0 on.
    w->RecordedMs = 123000;  // 2:03
    w->DrawRecordTime();
    EXPECT_EQ(w->rrmm->value(), 2);
    EXPECT_EQ(w->rrss->value(), 3);
    EXPECT_EQ(w->rrhh->value(), 0);
}

// The elapsed time counts what was captured, not what was written. No buffer passes the gate here,
// yet 4 x 2004 = 8016 samples at 8000 a second give 1.002 seconds.
TEST_F(RecordingWindow, ElapsedTimeCountsStandbyToo) {
    record();
    for (int i = 0; i < 4; ++i)
        arrive(quiet());
    w->Timer1Timer(w->Timer1);
    EXPECT_EQ(w->ElapsedLbl->text(), u"0:01.002");  // 8016 samples
    closeRecording();
    w->Timer1Timer(w->Timer1);
    EXPECT_EQ(w->ElapsedLbl->text(), u"0:01.002");  // kept while Record is enabled
}

// A free space as the fake disk reports it, with -1 for a disk that cannot be read, and the label
// expected for it.
struct FreeSpaceCase {
    const char *name;
    qint64 free;
    const char *text;
};
void PrintTo(const FreeSpaceCase &c, std::ostream *os) { *os << c.name; }

class FreeSpaceDisplay : public RecordingWindow, public ::testing::WithParamInterface<FreeSpaceCase> {};

TEST_P(FreeSpaceDisplay, ShowsMillionsOfBytes) {
    f.diskSpace.free = GetParam().free;
    // The same handler fetches the free space and sets filehour to the minutes and seconds of the
    // fake clock, which stands at 09:26:53.
    w->Timer2Timer(w->Timer2);
    EXPECT_EQ(w->FreeSpaceLbl->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(w->filehour, u"26:53");
}

// The value is rounded to the nearest million: 2499999999 bytes are 2499.999999 million and appear
// as 2500, where cutting off would give 2499. An empty disk is a valid 0 and must not be mistaken
// for an unreadable one.
INSTANTIATE_TEST_SUITE_P(
    Disk, FreeSpaceDisplay,
    ::testing::Values(FreeSpaceCase{"JustBelowAHalf", 2499999999, "Free Space: 2500 MB"},
                      FreeSpaceCase{"Unreadable", -1, "Invalid Drive"},
                      FreeSpaceCase{"Empty", 0, "Free Space: 0 MB"}),
    [](const auto &info) { return std::string(info.param.name); });

// The sound editor command depends on a file being in the player. A recording without any sound is
// enough for that, as closing loads it too, but the command becomes available when the handler
// runs again.
TEST_F(RecordingWindow, ClockFieldsAndTheSoundEditorCommand) {
    w->Timer4Timer(w->Timer4);
    EXPECT_EQ(w->RecordDateLbl->text(), u"14 Mar 2026");
    EXPECT_EQ(w->TimeRecordedLbl->text(), w->TimeLbl2);
    EXPECT_TRUE(w->TimeLbl2.contains(u"26:53")) << w->TimeLbl2.toStdString();
    EXPECT_EQ(w->ProgramTimeLbl, w->TimeLbl2);
    EXPECT_EQ(w->ProgramDateLbl, w->DateLbl2);
    EXPECT_FALSE(w->PlaybackFile1->isEnabled());
    record();
    closeRecording();
    w->Timer4Timer(w->Timer4);
    EXPECT_TRUE(w->PlaybackFile1->isEnabled());
    EXPECT_TRUE(w->SpeedButton4->isEnabled());
}

// The burst detector hands over between its start and end timers only while logging is on.
TEST_F(RecordingWindow, BurstDetectorTakesTurnsWhileLogging) {
    record();
    arrive(tone());
    arrive(tone());
    w->PosTimerTimer(w->PosTimer);
    // With the gate open, the detector starts the timer that will begin the burst's row. Each
    // handler is called directly here, and isActive() shows to which one the turn has passed.
    w->DetectSignalTimer(w->DetectSignal);
    EXPECT_TRUE(w->StartTime1->isActive());
    w->StartTime1Timer(w->StartTime1);
    EXPECT_FALSE(w->DetectSignal->isActive());
    EXPECT_FALSE(w->StartTime1->isActive());
    EXPECT_TRUE(w->EndTime1->isActive());
    arrive(quiet());
    arrive(quiet());
    // The end of the burst is taken from the recorded time as PosTimerTimer last set it, and is
    // noted when the gate shuts and not when EndTime1Timer runs.
    EXPECT_EQ(w->BurstFinishText, w->ActualRecordTime);
    w->EndTime1Timer(w->EndTime1);
    EXPECT_FALSE(w->EndTime1->isActive());
    // After the first burst the turn goes straight back to StartTime1; DetectSignal is not needed
    // again.
    EXPECT_TRUE(w->StartTime1->isActive());

    w->EditLogging = QStringLiteral("0");
    arrive(tone());
    arrive(tone());
    w->StartTime1Timer(w->StartTime1);
    EXPECT_TRUE(w->StartTime1->isActive());  // logging off: nothing happens
    EXPECT_FALSE(w->EndTime1->isActive());
    closeRecording();
}


// Sound the input had to drop is told to the user and written into the recording's log where
// the gap is: at once between bursts, before the next row when a burst is in progress.
TEST_F(RecordingWindow, LostSoundIsToldAndWrittenIntoTheLog) {
    // The order matters: the tones open the gate, the recorded time is brought up to date, the
    // detector arms StartTime1, and its handler then begins the row.
    const auto burst = [&] {
        arrive(tone());
        arrive(tone());
        w->PosTimerTimer(w->PosTimer);
        w->DetectSignalTimer(w->DetectSignal);
        w->StartTime1Timer(w->StartTime1);
    };
    const auto burstEnd = [&] {
        arrive(quiet());
        arrive(quiet());
        w->PosTimerTimer(w->PosTimer);
        w->EndTime1Timer(w->EndTime1);
    };
    // 8000 lost bytes at 8000 bytes a second are one second, shown as 0:01.000. The row in the log
    // begins with "Activity: ", which the message to the user does not have.
    const QString lost = QStringLiteral("Activity: 0:01.000 of captured sound could not be kept and is missing "
                                        "from the recording: the program was held up for too long.");
    record();
    burst();
    burstEnd();
    f.capture.lose(8000);  // between bursts
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_TRUE(f.dialogs.errors[0].startsWith(QStringLiteral("0:01.000 of captured sound could not be kept")))
        << f.dialogs.errors[0].toStdString();
    burst();
    // The user is told of this loss as well, but the log has to wait for the row to be completed.
    // Its line therefore stands between the second and the third row.
    f.capture.lose(8000);  // during a burst: its row is half written
    burstEnd();
    burst();
    burstEnd();
    closeRecording();

    // LogPath has no extension and no folder, so this names the log in the current directory, the
    // temporary folder of the test.
    QFile log(ChangeFileExt(w->LogPath, QStringLiteral(".log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 8) << lines.join(u'|').toStdString();  // header, empty, 5 lines, end
    EXPECT_FALSE(lines[2].startsWith(QStringLiteral("Activity")));
    EXPECT_EQ(lines[3], lost);
    EXPECT_FALSE(lines[4].startsWith(QStringLiteral("Activity")));
    EXPECT_EQ(lines[5], lost);
    EXPECT_FALSE(lines[6].startsWith(QStringLiteral("Activity")));
    // One message for each loss, whether or not its line in the log had to wait.
    EXPECT_EQ(f.dialogs.errors.size(), 2);
}

}  // namespace
