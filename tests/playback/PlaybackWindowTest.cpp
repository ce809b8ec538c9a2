// SPDX-License-Identifier: GPL-3.0-or-later
// The playback area of the real window with a sound output driven by the test: opening a
// file, the transport and its controls, the slider and the digits, winding, and the log
// window's jump to a burst, Show Log and Open Log file.
#include "FakePlaybackDevice.h"
#include "PlaybackSignals.h"
#include "log/ActivityLog.h"
#include "playback/WavePlayer.h"
#include "shell/Texts.h"
#include "support/FormFixture.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMSlider.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <ostream>
#include <string>

namespace {

using namespace playbacksignals;

// A WAV of 8000 Hz, 8 bits, mono whose audio is `ms` long, all silence. The audio is a
// hole in the file, so hours of it cost no disk space.
void writeLongWav(const QString &path, qint64 ms) {
    // 8000 frames a second of one byte each make 8 bytes per millisecond, so eleven hours come to
    // 316,800,000 bytes, which still fits the 32-bit sizes of the header.
    const qint64 bytes = ms * 8;
    // A short real file comes first, so that the recorder's writer lays out the header and just
    // its two sizes have to be changed afterwards.
    ASSERT_TRUE(writeWave(path, WaveFormat::pcm(8000, 8, 1), QByteArray(8, char(128))));
    // Make the data chunk the whole rest of the file: the header's sizes are fixed up.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.read(64);
    // The place of the data chunk is searched for, not assumed, so a format chunk of another
    // length does no harm as long as the tag lies in the first 64 bytes. indexOf() gives -1 when
    // it does not, and the assertion then leaves this helper, though not the test that called it.
    const qsizetype data = head.indexOf("data");
    ASSERT_GT(data, 0);
    // The 8 bytes are the chunk's tag and its size field; the audio starts right after them.
    f.resize(data + 8 + bytes);
    // Writes v at a given place with the low byte first, as RIFF sizes are stored, whatever the
    // byte order of the machine.
    auto putU32 = [&](qint64 at, quint32 v) {
        f.seek(at);
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
        f.write(b, 4);
    };
    // The RIFF size leaves out the first 8 bytes of the file: data + 8 + bytes in all, less 8, is
    // data + bytes.
    putU32(4, quint32(data + bytes));
    putU32(data + 4, quint32(bytes));
}

// Writes Latin-1 lines that each end in CR LF. The file is not opened in text mode, so the line
// ends reach the disk as written here on any platform.
void writeText(const QString &path, const QStringList &lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString &l : lines)
        f.write(l.toLatin1() + "\r\n");
}

// A log line whose third comma-separated field is the start of a burst. Two blanks follow each
// comma, and the jump tests expect to find them again in the form's Logtime.
QString row(const char *start) {
    return QStringLiteral("14/03/2026, 09:26:53,  %1,  0:00.000,  0:00.000").arg(QLatin1String(start));
}

// Base of the tests here: a window whose sound output is the fake device. A test opens a file
// through the dialogs' queue, moves the playback on by telling the device how much to play, and
// then reads the widgets and the player.
class PlaybackWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The device is put into the seams before the window is made, so that the window is built
        // with it in place.
        fx.seams.playbackDevice = &device;
        form = &fx.make();
        // An error while the window is built would otherwise be counted among those of the test,
        // many of which compare the whole error list.
        ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
    }
    QString path(const QString &name) const { return fx.dir.filePath(name); }
    // Three tones of one second each.
    QString writeSteps(const QString &name = QStringLiteral("steps.wav")) {
        // The bytes are kept so that a test can compare what the device played with the file: the
        // place at t milliseconds is byte t * 8. A later call replaces them, with the same tones.
        pcm = toneSteps(WaveFormat::pcm(8000, 8, 1));
        // EXPECT, not ASSERT, because an ASSERT can only stand in a function that returns void.
        EXPECT_TRUE(writeWave(path(name), WaveFormat::pcm(8000, 8, 1), pcm));
        return path(name);
    }
    // Opens through the button, as the user does; errors go to the standard error box.
    void open(const QString &file) {
        // The answer has to be queued before the click, since the file dialog is answered while
        // click() is still running. An empty name stands for a cancelled dialog.
        fx.dialogs.fileNames.enqueue(file);
        form->btnfile->click();
    }
    // The enabled state of the controls as one string, such as "play+ pause- stop-", so that one
    // comparison covers them all and a failure shows the whole state. The expected strings of the
    // transport table depend on these names and on their order.
    QString controls() const {
        QString s;
        auto add = [&](const char *name, bool on) { s += QString::fromLatin1(name) + (on ? "+ " : "- "); };
        add("play", form->btnplay->isEnabled());
        add("pause", form->BtnPause->isEnabled());
        add("stop", form->BtnStop->isEnabled());
        add("fwd", form->btnforw->isEnabled());
        add("back", form->btnback->isEnabled());
        add("slider", form->PlaySlider->isEnabled());
        add("file", form->btnfile->isEnabled());
        add("openfile", form->Openwavfile1->isEnabled());
        add("record", form->ReadyBtn->isEnabled());
        add("monitor", form->StartInput->isEnabled());
        add("recpause", form->PauseBtn->isEnabled());
        add("close", form->StopBtn->isEnabled());
        return s.trimmed();
    }
    // Joins two digits into a number; the units come first in the arguments, so hh, mm and ss are
    // units and hh2, mm2 and ss2 are tens.
    int shown(TMMLEDDigit *units, TMMLEDDigit *tens) const { return tens->value() * 10 + units->value(); }

    // Members are destroyed in reverse order of declaration, so fx, which holds a pointer to the
    // device, goes first. Declared below fx, the device would be gone while fx is still being torn
    // down.
    FakePlaybackDevice device;  // outlives the window
    FormFixture fx;
    TForm1 *form = nullptr;
    QByteArray pcm;
};

// ---- opening ----

TEST_F(PlaybackWindow, OpeningShowsTheFileAndItsLog) {
    const QString wav = writeSteps();
    // The log has the WAV's name with another extension, which is how the window is expected to
    // find it. Its first two lines, header and blank, are not listed, so the five lines give three
    // items.
    writeText(path("steps.log"), {QString::fromLatin1(kLogHeader), QString(), row("0:00.500"),
                                  QStringLiteral("Activity: tower"), row("0:02.000")});
    {
        // The time is set after the audio is written, as a later write would replace it, and the
        // block closes the file before the window opens it.
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2002, 11, 20), QTime(14, 5, 33)), QFileDevice::FileModificationTime));
    }
    open(wav);
    ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
    EXPECT_EQ(fx.dialogs.fileDialogs.last().title, "Open Wave File");
    EXPECT_EQ(form->PlayDateLbl->text(), QLocale().toString(QDate(2002, 11, 20), "dd MMM yyyy"));
    // The label is expected one second before the file time of 14:05:33. Neither a plain copy of
    // that time nor one less the three seconds of audio (14:05:30) would pass.
    EXPECT_EQ(form->RecordTimelbl->text(), "14:05:32");
    EXPECT_EQ(form->Logfilename, path("steps.log"));
    ASSERT_EQ(form->LogWin->count(), 3);
    EXPECT_EQ(form->LogWin->item(0)->text(), row("0:00.500"));
    EXPECT_EQ(form->LogWin->item(1)->text(), "Activity: tower");
    EXPECT_TRUE(form->ShowLog->isEnabled());
    EXPECT_TRUE(form->ShowLog1->isEnabled());
    EXPECT_EQ(form->EditPlayFilename->text(), QFileInfo(wav).absoluteFilePath());
    EXPECT_EQ(form->PlaySizeLbl->text(), FormatFileSize(qint32(QFileInfo(wav).size())));
    EXPECT_EQ(form->FileLength->text(), "0:03.000");
    EXPECT_EQ(form->PlayFormat->text(), "PCM 8000 Hz, 8 Bit, Mono");
    EXPECT_TRUE(form->btnplay->isEnabled());
    EXPECT_TRUE(form->PlaySlider->isEnabled());
    // The slider counts in milliseconds, so its maximum is the length of the file: 24000 bytes at
    // 8 per millisecond.
    EXPECT_EQ(form->PlaySlider->maxValue(), 3000);
    EXPECT_EQ(form->PlaySlider->position(), 0);
    EXPECT_TRUE(form->SpeedButton3->isEnabled());
    // The three numbers are added so that one check stands for all six digits.
    EXPECT_EQ(shown(form->hh, form->hh2) + shown(form->mm, form->mm2) + shown(form->ss, form->ss2), 0);
}

TEST_F(PlaybackWindow, AFileWithoutLogSaysSoAndLeavesShowLogAsItWas) {
    open(writeSteps());
    // Without a log the list is not empty but holds this notice, so a count above zero does not
    // mean that a log was found; an empty Logfilename tells that there is none.
    ASSERT_EQ(form->LogWin->count(), 1);
    EXPECT_EQ(form->LogWin->item(0)->text(), "No log associated with this file");
    EXPECT_TRUE(form->Logfilename.isEmpty());
    EXPECT_FALSE(form->ShowLog->isEnabled());
    EXPECT_FALSE(form->ShowLog1->isEnabled());
}

TEST_F(PlaybackWindow, AFileWithoutAudioOpensWithPlayAndSliderDisabled) {
    const QString empty = path("empty.wav");
    // With no audio writeWave() skips the write and leaves a header without samples. That is a
    // valid file, so it must open without an error and just offer nothing to play.
    ASSERT_TRUE(writeWave(empty, WaveFormat::pcm(8000, 8, 1), {}));
    open(empty);
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());
    EXPECT_FALSE(form->btnplay->isEnabled());
    EXPECT_FALSE(form->PlaySlider->isEnabled());
    EXPECT_EQ(form->FileLength->text(), "0:00.000");
}

// What must stay as it was when an opening goes no further.
struct Snapshot {
    // The values are filled by position in snapshot(), so a new field has to be added there at the
    // same place. The defaulted comparison then takes it in by itself.
    QString playFile, logfilename, length, firstItem;
    bool operator==(const Snapshot &) const = default;
};
// An empty list has no item 0 to read, so it is recorded as an empty string.
Snapshot snapshot(const TForm1 &f) {
    return {f.EditPlayFilename->text(), f.Logfilename, f.FileLength->text(),
            f.LogWin->count() ? f.LogWin->item(0)->text() : QString()};
}

TEST_F(PlaybackWindow, CancellingOrANonWaveFileChangesNothing) {
    open(writeSteps());
    const Snapshot before = snapshot(*form);
    open(QString());  // cancelled
    EXPECT_EQ(snapshot(*form), before);
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());

    const QString bad = path("bad.wav");
    writeText(bad, {QStringLiteral("not a wave")});
    // The unreadable wave gets a valid log beside it. If the window loaded the log before it had
    // accepted the wave, Logfilename and the first item would differ from the snapshot.
    writeText(path("bad.log"), {QString::fromLatin1(kLogHeader), QString(), row("0:01.000")});
    open(bad);
    ASSERT_EQ(fx.dialogs.errors.size(), 1);
    EXPECT_EQ(snapshot(*form), before);
    // The player must keep its file as well as the window: a display that still names the old file
    // over a player that has lost it would pass the snapshot alone.
    EXPECT_EQ(form->WavePlayer->FileName(), before.playFile);
}

// A file declaring a rate the output cannot take is refused at opening, as an unreadable
// file is, and nothing changes; the rates it can take open and play at that rate.
struct RateCase {
    quint32 rate;
    // Whether a file of this rate opens. The table tests both sides of each limit: 999 and 1000
    // Hz, 768000 and 768001 Hz.
    bool playable;
    friend void PrintTo(const RateCase &c, std::ostream *os) { *os << c.rate << " Hz"; }
};

class PlaybackRates : public PlaybackWindow, public ::testing::WithParamInterface<RateCase> {};

// The steps file is opened first so that a refusal has something to leave unchanged, and so that
// playing afterwards shows which file the player really holds.
TEST_P(PlaybackRates, OnlyRatesTheOutputTakesAreOpened) {
    const RateCase c = GetParam();
    open(writeSteps());
    const Snapshot before = snapshot(*form);
    const QString odd = path(QStringLiteral("rate-%1.wav").arg(c.rate));
    // A quarter of a second of sound, but at least 8 samples: at 1 Hz the division gives 0 and the
    // file would have no audio at all.
    const qsizetype samples = std::max<qsizetype>(8, qsizetype(c.rate / 4));
    ASSERT_TRUE(writeWave(odd, WaveFormat::pcm(c.rate, 16, 1), QByteArray(samples * 2, '\x10')));
    open(odd);
    if (!c.playable) {
        EXPECT_EQ(fx.dialogs.errors, QStringList{QStringLiteral("Invalid wave file...")});
        EXPECT_EQ(snapshot(*form), before);
        EXPECT_EQ(form->WavePlayer->FileName(), before.playFile);
        form->btnplay->click();
        EXPECT_EQ(device.format.sampleRate, 8000) << "the file kept plays";
    } else {
        EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
        EXPECT_EQ(form->WavePlayer->FileName(), QFileInfo(odd).absoluteFilePath());
        form->btnplay->click();
        EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
        // Above the sound server's highest rate the sound is converted down to it.
        const int out = int(std::min<quint32>(c.rate, 384000));
        // For 768000 Hz the device must be opened at 384000 Hz; for the lower playable rates it
        // gets the file's own rate.
        EXPECT_EQ(device.format.sampleRate, out);
        // The size is in bytes of 16-bit mono. At 768000 Hz the file has 192000 samples, or 384000
        // bytes, and half the rate leaves 192000 bytes. The tolerance of 64 bytes is 32 samples,
        // room for the edges of a rate conversion.
        EXPECT_NEAR(double(device.pullAll().size()), double(samples) * 2 * out / c.rate, 64.0)
            << "the whole file is played";
    }
    // This holds on both paths. Taking all the data from the player does not yet end the playback,
    // because the device has not reported the sound as heard and drained.
    EXPECT_TRUE(form->WavePlayer->IsPlaying());
    form->BtnStop->click();
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaybackRates,
                         ::testing::Values(RateCase{1, false}, RateCase{10, false}, RateCase{100, false},
                                           RateCase{999, false}, RateCase{1000, true}, RateCase{8000, true},
                                           RateCase{384000, true}, RateCase{768000, true},
                                           RateCase{768001, false}, RateCase{4000000, false}),
                         [](const ::testing::TestParamInfo<RateCase> &i) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the rate is written without a blank.
                             return std::to_string(i.param.rate) + "Hz";
                         });

// A log that holds nothing but its header makes the opening fail even though the wave itself is
// good. The player must then still hold steps.wav, so the log has to be judged before the player
// changes files.
TEST_F(PlaybackWindow, ALogOfOneLineIsAnErrorAndThePlayerKeepsItsFile) {
    open(writeSteps());
    const QString other = writeSteps(QStringLiteral("other.wav"));
    writeText(path("other.log"), {QString::fromLatin1(kLogHeader)});
    open(other);
    EXPECT_EQ(fx.dialogs.errors.size(), 1);
    EXPECT_EQ(form->WavePlayer->FileName(), QFileInfo(path("steps.wav")).absoluteFilePath());
}

TEST_F(PlaybackWindow, ThePathBoxesShowTheirPathAsTooltip) {
    open(writeSteps());
    EXPECT_EQ(form->EditPlayFilename->toolTip(), "Playback file path");
    // The handler is called directly, with no real mouse movement. Until it runs the tooltip is a
    // fixed text; afterwards it is whatever path the box shows.
    form->EditPlayFilenameMouseMove(form->EditPlayFilename, {}, 3, 3);
    EXPECT_EQ(form->EditPlayFilename->toolTip(), form->EditPlayFilename->text());
    form->EditRecFilename2MouseMove(form->EditRecFilename2, {}, 3, 3);
    EXPECT_EQ(form->EditRecFilename2->toolTip(), QString());
}

// ---- transport ----

struct TransportCase {
    const char *name;
    // The events in order, as words that the test's loop turns into clicks and device calls. A new
    // word needs a branch there.
    std::vector<const char *> actions;  // play, pause, resume, stop, end
    const char *controls;
    friend void PrintTo(const TransportCase &c, std::ostream *os) { *os << c.name; }
};

class PlaybackTransport : public PlaybackWindow, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(PlaybackTransport, ControlsAfterEachEvent) {
    open(writeSteps());
    for (const char *a : GetParam().actions) {
        // Turned into a std::string because == on two char pointers would compare addresses, not
        // text.
        const std::string act = a;
        if (act == "play") {
            form->btnplay->click();
            device.play(500);
        } else if (act == "pause" || act == "resume") {
            // One button does both, so the two words differ only for the reader of the table.
            form->BtnPause->click();
        } else if (act == "stop") {
            form->BtnStop->click();
        } else if (act == "end") {
            // The natural end takes three steps: the device takes the rest of the data, hears it,
            // and reports that it has run dry. Stopping after the first would leave the player
            // playing.
            device.pullAll();
            device.hearAll();
            device.drain();
        }
    }
    EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
    EXPECT_EQ(controls(), GetParam().controls);
}

// Two differences are easy to miss. A pause turns off stop and both winding buttons, leaving the
// pause button as the way on. After a stop or the end the slider is off, although it is on for a
// file that has just been opened.
INSTANTIATE_TEST_SUITE_P(
    Events, PlaybackTransport,
    ::testing::Values(
        TransportCase{"opened", {},
                      "play+ pause- stop- fwd- back- slider+ file+ openfile+ record+ monitor+ recpause- close-"},
        TransportCase{"playing", {"play"},
                      "play- pause+ stop+ fwd+ back+ slider+ file- openfile- record- monitor- recpause- close-"},
        TransportCase{"paused", {"play", "pause"},
                      "play- pause+ stop- fwd- back- slider+ file- openfile- record- monitor- recpause- close-"},
        TransportCase{"resumed", {"play", "pause", "resume"},
                      "play- pause+ stop+ fwd+ back+ slider+ file- openfile- record- monitor- recpause- close-"},
        TransportCase{"stopped", {"play", "stop"},
                      "play+ pause- stop- fwd- back- slider- file+ openfile+ record+ monitor+ recpause- close-"},
        TransportCase{"ended", {"play", "end"},
                      "play+ pause- stop- fwd- back- slider- file+ openfile+ record+ monitor+ recpause- close-"},
        TransportCase{"played_again", {"play", "end", "play"},
                      "play- pause+ stop+ fwd+ back+ slider+ file- openfile- record- monitor- recpause- close-"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlaybackWindow, PlayEmptiesTheRecordingPathAndPauseKeepsThePlace) {
    open(writeSteps());
    // The recording path is held twice, in this string and in the box EditRecFilename2, and
    // starting playback has to empty both.
    form->EditRecFilename = QStringLiteral("next.wav");
    form->EditRecFilename2->setText(QStringLiteral("/somewhere/next.wav"));
    form->btnplay->click();
    EXPECT_TRUE(form->EditRecFilename.isEmpty());
    EXPECT_TRUE(form->EditRecFilename2->text().isEmpty());
    EXPECT_EQ(form->PlaySlider->thumbColor(), QColor(0, 255, 0));
    device.play(1300);
    form->BtnPause->click();
    EXPECT_EQ(form->BtnPause->text(), "Resume");
    EXPECT_EQ(form->WavePlayer->Position(), 1300);
    form->BtnPause->click();
    EXPECT_EQ(form->BtnPause->text(), "Pause");
    // 1300 ms is byte 10400, and 100 ms are 800 bytes.
    EXPECT_EQ(device.play(100), pcm.mid(1300 * 8, 800)) << "resumed from the same place";
}

TEST_F(PlaybackWindow, TheSliderFollowsInWholeSecondsAndReturnsAtTheEnd) {
    open(writeSteps());
    form->btnplay->click();
    EXPECT_TRUE(form->Timer->isActive());
    device.play(1700);
    // The tick is called by hand, so the test needs no event loop and no waiting. At 1700 ms the
    // slider is cut down to 1000, and after 600 ms more, at 2300, to 2000.
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->PlaySlider->position(), 1000);
    EXPECT_EQ(shown(form->ss, form->ss2), 1);
    device.play(600);
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->PlaySlider->position(), 2000);
    device.pullAll();
    device.hearAll();
    device.drain();
    EXPECT_FALSE(form->Timer->isActive());
    EXPECT_EQ(form->PlaySlider->position(), 0);
    EXPECT_EQ(shown(form->ss, form->ss2), 0);
}

TEST_F(PlaybackWindow, DraggingHoldsTheSliderAndReleasingMovesThePlayback) {
    open(writeSteps());
    form->btnplay->click();
    device.play(400);
    // Begins the drag as the slider's own signal would. From here until PlaySliderTrackEnd() a
    // tick must not move the thumb, while the playback goes on underneath, here to 1200 ms.
    form->PlaySliderTrack(form->PlaySlider);
    form->PlaySlider->setPosition(2500);
    device.play(800);
    form->TimerTimer(form->Timer);
    EXPECT_EQ(form->PlaySlider->position(), 2500) << "the slider stays where the user holds it";
    form->DrawTime();
    EXPECT_EQ(shown(form->ss, form->ss2), 1) << "the digits show the playing position";
    form->PlaySliderTrackEnd(form->PlaySlider);
    EXPECT_FALSE(form->SliderDragging);
    // Byte 20000 lies in the 1500 Hz second. Playback that had stayed at 1200 ms would give the
    // 1000 Hz tone and fail the comparison.
    EXPECT_EQ(device.play(100), pcm.mid(2500 * 8, 800));
}

TEST_F(PlaybackWindow, DraggingBeforePlayChoosesWherePlayStarts) {
    open(writeSteps());
    form->PlaySliderTrack(form->PlaySlider);
    form->PlaySlider->setPosition(2000);
    form->PlaySliderTrackEnd(form->PlaySlider);
    form->btnplay->click();
    // Byte 16000 is where the third tone begins; a start from 0 would give the 500 Hz tone
    // instead.
    EXPECT_EQ(device.play(100), pcm.mid(2000 * 8, 800));
}

TEST_F(PlaybackWindow, DigitsShowHoursMinutesAndSeconds) {
    const QString wav = path("long.wav");
    writeLongWav(wav, 2 * 3600 * 1000);
    open(wav);
    // 3725700 ms is 3600000 + 120000 + 5000 + 700, so 1:02:05 and a fraction that the digits drop.
    // Nothing is playing: the digits follow the player's position alone.
    form->WavePlayer->SetPosition(3725700);
    form->DrawTime();
    EXPECT_EQ(shown(form->hh, form->hh2), 1);
    EXPECT_EQ(shown(form->mm, form->mm2), 2);
    EXPECT_EQ(shown(form->ss, form->ss2), 5);
    EXPECT_EQ(form->PlayShown.PlayShownHours, 1);
}

// ---- winding ----

struct WindCase {
    const char *name;
    // Both in milliseconds, as is the expected place after one tick.
    qint64 length, position;
    bool forward;
    qint64 expected;
    friend void PrintTo(const WindCase &c, std::ostream *os) { *os << c.name; }
};

class PlaybackWinding : public PlaybackWindow, public ::testing::WithParamInterface<WindCase> {};

TEST_P(PlaybackWinding, OneTickWhileTheButtonIsHeld) {
    const WindCase &c = GetParam();
    const QString wav = path("wind.wav");
    writeLongWav(wav, c.length);
    open(wav);
    form->btnplay->click();
    // The place is set after play has been clicked, so the winding starts from a known position in
    // a running playback.
    form->WavePlayer->SetPosition(c.position);
    QPushButton *button = c.forward ? form->btnforw : form->btnback;
    // Pressed and not yet released, since the winding timer is to run just as long as the button
    // is down. The tick itself is called by hand, which makes it one step and no more.
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(form->SeekTimer->isActive());
    EXPECT_EQ(form->SeekTimer->interval(), 16);
    form->SeekTimerTimer(form->SeekTimer);
    EXPECT_EQ(form->WavePlayer->Position(), c.expected);
    EXPECT_TRUE(form->WavePlayer->IsPlaying());
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_FALSE(form->SeekTimer->isActive());
}

// The expected places are multiples of 2500 ms. 10300 lies in the step that starts at 10000, so
// forward gives 12500 and back 7500. From 58200 the next multiple is 60000, the end itself, so the
// place becomes 57500, a little behind where it was. In a file of 2000 ms the only multiple before
// the end is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackWinding,
    ::testing::Values(WindCase{"forward_in_the_middle", 60000, 10300, true, 12500},
                      WindCase{"back_in_the_middle", 60000, 10300, false, 7500},
                      WindCase{"back_near_the_start_stops_at_0", 60000, 1900, false, 0},
                      WindCase{"forward_near_the_end_stays_before_it", 60000, 58200, true, 57500},
                      WindCase{"forward_in_a_file_shorter_than_a_step", 2000, 1200, true, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the jump to a logged burst ----

struct JumpCase {
    const char *name;
    // Counted from 0. The log's header and blank line are not listed, so the fifth line of the
    // file becomes item 2.
    QString line;         // the log window's item 2
    qint64 offsetMs;      // -1: nothing plays
    const char *message;  // the message shown, if any
    MsgType type;
    friend void PrintTo(const JumpCase &c, std::ostream *os) { *os << c.name; }
};

class PlaybackJump : public PlaybackWindow, public ::testing::WithParamInterface<JumpCase> {
protected:
    // A recording of eleven hours with a log whose third item is the case's line.
    void openWithLog(const QString &third) {
        const QString wav = path("rec.wav");
        // Longer than any start in the table, so that the refusal of 10:00:00.000 cannot come from
        // a place beyond the end of the recording.
        writeLongWav(wav, 11LL * 3600 * 1000);
        // The first two rows, at 1000 and 2000 ms, are fixed because other tests jump to them.
        writeText(path("rec.log"),
                  {QString::fromLatin1(kLogHeader), QString(), row("0:01.000"), row("0:02.000"), third});
        open(wav);
        ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
    }
};

TEST_P(PlaybackJump, DoubleClickOnTheThirdItem) {
    const JumpCase &c = GetParam();
    openWithLog(c.line);
    form->LogWin->setCurrentRow(2);
    form->LogWinDblClick(form->LogWin);
    if (c.offsetMs >= 0) {
        EXPECT_TRUE(fx.dialogs.messages.isEmpty());
        EXPECT_TRUE(form->WavePlayer->IsPlaying());
        EXPECT_EQ(form->WavePlayer->Position(), c.offsetMs);
    } else {
        ASSERT_EQ(fx.dialogs.messages.size(), 1);
        EXPECT_EQ(fx.dialogs.messages[0].text, c.message);
        EXPECT_EQ(fx.dialogs.messages[0].type, c.type);
        EXPECT_EQ(fx.dialogs.messages[0].buttons, MsgButtons::Ok);
        EXPECT_FALSE(form->WavePlayer->IsPlaying());
        // Not playing at the end could also mean started and stopped again; the count shows that
        // the output was never started.
        EXPECT_EQ(device.starts, 0);
    }
}

// The same text is shown with different types, Information for a line without a usable start and
// Warning for a time that fails later, so the tests check the type as well where the two must be
// told apart.
const char *const kIncorrect = "Unable to use feature due to incorrect data!";

// The offsets follow from the text: 12:34.008 is 12 * 60000 + 34 * 1000 + 8 = 754008, and
// 1:02:05.004 is 3600000 + 120000 + 5000 + 4 = 3725004. The activity line contains a comma on
// purpose, so it splits into fields like a row and must still be refused.
INSTANTIATE_TEST_SUITE_P(
    Starts, PlaybackJump,
    ::testing::Values(
        JumpCase{"minutes", row("0:05.120"), 5120, nullptr, MsgType::Information},
        JumpCase{"two_digit_minutes", row("12:34.008"), 754008, nullptr, MsgType::Information},
        JumpCase{"hours", row("1:02:05.004"), 3725004, nullptr, MsgType::Information},
        JumpCase{"six_and_a_half_hours", row("6:30:00.000"), 23400000, nullptr, MsgType::Information},
        JumpCase{"last_accepted", row("9:59:59.999"), 35999999, nullptr, MsgType::Information},
        JumpCase{"ten_hours_refused", row("10:00:00.000"), -1, kIncorrect, MsgType::Information},
        JumpCase{"activity_line", QStringLiteral("Activity: tower calls, twice"), -1, kIncorrect,
                 MsgType::Information},
        JumpCase{"not_a_time", row("9:75.000"), -1, kIncorrect, MsgType::Warning}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlaybackJump, NoSelectionIsIncorrectData) {
    openWithLog(row("0:05.120"));
    // The item's start of 0:05.120 would play if it were selected, so the message can only come
    // from the missing selection.
    form->LogWin->clearSelection();
    form->LogWinDblClick(form->LogWin);
    ASSERT_EQ(fx.dialogs.messages.size(), 1);
    EXPECT_EQ(fx.dialogs.messages[0].text, kIncorrect);
    EXPECT_EQ(device.starts, 0);
}

TEST_F(PlaybackJump, DuringPlaybackItMovesThePlaybackAndDuringAPauseThePausedPlace) {
    openWithLog(row("12:34.008"));
    form->btnplay->click();
    device.play(500);
    form->LogWin->setCurrentRow(2);
    form->LogWinDblClick(form->LogWin);
    EXPECT_TRUE(form->WavePlayer->IsPlaying());
    EXPECT_EQ(form->WavePlayer->Position(), 754008);
    EXPECT_EQ(device.format.sampleRate, 8000);

    // A jump during a pause moves the place where playback will go on, here to row 0 at 1000 ms,
    // without resuming: the player stays paused and the button keeps its "Resume".
    form->BtnPause->click();
    form->LogWin->setCurrentRow(0);
    form->LogWinDblClick(form->LogWin);
    EXPECT_TRUE(form->WavePlayer->IsPaused());
    EXPECT_EQ(form->WavePlayer->Position(), 1000);
    EXPECT_EQ(form->BtnPause->text(), "Resume");
    EXPECT_TRUE(fx.dialogs.messages.isEmpty());
}

TEST_F(PlaybackJump, ARealDoubleClickSelectsTheRowAndPlaysFromIt) {
    openWithLog(row("0:05.120"));
    form->show();
    // The list must be laid out on a shown window before the place of a row can be asked for and
    // clicked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    auto *list = form->LogWin;
    const QPoint at = list->visualItemRect(list->item(1)).center();
    // The clicks go to the viewport because that is where an item view takes its mouse events, and
    // visualItemRect() gives its places in the viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(fx.dialogs.messages.isEmpty());
    EXPECT_EQ(form->WavePlayer->Position(), 2000);
    EXPECT_EQ(form->Logtime, "  0:02.000");
    // The start keeps the two blanks that follow the comma in the log, and "0:" is put in front as
    // the hours. That makes 2 + 10 = 12 characters, the number DisplayStringCOunt holds as text.
    EXPECT_EQ(form->GetTimeString, "0:  0:02.000");
    EXPECT_EQ(form->DisplayStringCOunt, "12");
}

TEST_F(PlaybackWindow, AJumpWithoutALogSaysThereIsNone) {
    open(writeSteps());
    // Selects the notice that stands in for the log, so the message is about the missing log and
    // not about a missing selection.
    form->LogWin->setCurrentRow(0);
    form->LogWinDblClick(form->LogWin);
    ASSERT_EQ(fx.dialogs.messages.size(), 1);
    EXPECT_EQ(fx.dialogs.messages[0].text, "There is no log file available to use this feature.");
    EXPECT_EQ(fx.dialogs.messages[0].type, MsgType::Information);
    EXPECT_EQ(device.starts, 0);
}

TEST_F(PlaybackWindow, AJumpWithNoOutputSaysTheDataCannotBeUsed) {
    const QString wav = writeSteps();
    writeText(path("steps.log"), {QString::fromLatin1(kLogHeader), QString(), row("0:01.000")});
    open(wav);
    // Refused only after the file is open, so the failure falls on the jump. The row's time is
    // good, yet the window shows the text for incorrect data, here as a warning.
    device.refuseOpen = true;
    form->LogWin->setCurrentRow(0);
    form->LogWinDblClick(form->LogWin);
    ASSERT_EQ(fx.dialogs.messages.size(), 1);
    EXPECT_EQ(fx.dialogs.messages[0].text, kIncorrect);
    EXPECT_EQ(fx.dialogs.messages[0].type, MsgType::Warning);
}

// ---- the log in the text editor ----

TEST_F(PlaybackWindow, ShowLogOpensTheCurrentLogInTheEditor) {
    const QString wav = writeSteps();
    writeText(path("steps.log"), {QString::fromLatin1(kLogHeader), QString(), row("0:01.000")});
    open(wav);
    form->ShowLog->click();
    EXPECT_EQ(fx.launcher.textFiles, QStringList{path("steps.log")});
    // The launcher keeps both what it was asked to show, in textFiles, and how that was done:
    // documents for the desktop's choice, programs for a started command.
    EXPECT_EQ(fx.launcher.documents, QStringList{path("steps.log")});  // no editor command
    fx.launcher.editorCommand = QStringLiteral("my-editor --new-window");
    form->ShowLog1->trigger();
    EXPECT_EQ(fx.launcher.textFiles, (QStringList{path("steps.log"), path("steps.log")}));
    ASSERT_EQ(fx.launcher.programs.size(), 1);
    // The command is split at its blanks and the log's path is added as an argument of its own at
    // the end.
    EXPECT_EQ(fx.launcher.programs[0], (QStringList{"my-editor", "--new-window", path("steps.log")}));
    EXPECT_TRUE(fx.dialogs.messages.isEmpty());
}

// An editor command that names no program, or one that cannot be started, opens the log
// with the desktop's own choice instead (an empty command once ended the program).
TEST_F(PlaybackWindow, ShowLogWithAnUnusableEditorCommandUsesTheDesktopsChoice) {
    const QString wav = writeSteps();
    writeText(path("steps.log"), {QString::fromLatin1(kLogHeader), QString(), row("0:01.000")});
    open(wav);
    struct Case {
        QString command;
        bool starts;
        int startTries;
    };
    // The first three commands are a pair of quotes, a lone quote, and quoted blanks with an
    // option. Starting would succeed for them, so a count of 0 proves that no start was tried. The
    // last one names a program whose start fails after one try.
    const Case cases[] = {{"\"\"", true, 0}, {"\"", true, 0}, {"\"  \" --x", true, 0},
                          {"no-such-editor --new-window", false, 1}};
    for (const Case &c : cases) {
        // The launcher's lists grow from call to call, so they are emptied to make the checks
        // count this command alone.
        fx.launcher.documents.clear();
        fx.launcher.programs.clear();
        fx.launcher.textFiles.clear();
        fx.launcher.startResult = c.starts;
        fx.launcher.editorCommand = c.command;
        form->ShowLog->click();
        EXPECT_EQ(fx.launcher.textFiles, QStringList{path("steps.log")}) << c.command.toStdString();
        EXPECT_EQ(fx.launcher.programs.size(), c.startTries) << c.command.toStdString();
        EXPECT_EQ(fx.launcher.documents, QStringList{path("steps.log")}) << c.command.toStdString();
    }
    EXPECT_TRUE(fx.dialogs.errors.isEmpty());
}

TEST_F(PlaybackWindow, ShowLogWithoutALogSaysSo) {
    // The first call has no log name at all, the second a name whose file does not exist; both
    // must end in the same message and open nothing.
    form->GetLog();
    form->Logfilename = path("gone.log");
    form->GetLog();
    ASSERT_EQ(fx.dialogs.messages.size(), 2);
    for (const auto &m : fx.dialogs.messages) {
        EXPECT_EQ(m.text, "No log associated with this file!");
        EXPECT_EQ(m.type, MsgType::Information);
    }
    EXPECT_TRUE(fx.launcher.documents.isEmpty());
}

TEST_F(PlaybackWindow, OpenLogFileOpensTheChosenFileAndLeavesTheLogWindow) {
    const QString wav = writeSteps();
    writeText(path("steps.log"), {QString::fromLatin1(kLogHeader), QString(), row("0:01.000")});
    open(wav);
    const QString other = path("other.log");
    writeText(other, {QStringLiteral("anything")});
    fx.dialogs.fileNames.enqueue(other);
    form->OpenLogfile1->trigger();
    // The chosen log is just handed to the desktop. The window's own log, its name and its list
    // stay those of the file open for playback.
    EXPECT_EQ(fx.launcher.documents, QStringList{other});
    EXPECT_EQ(fx.dialogs.fileDialogs.last().filter, "Logfiles (*.log);;All files (*)");
    EXPECT_EQ(form->Logfilename, path("steps.log"));
    EXPECT_EQ(form->LogWin->item(0)->text(), row("0:01.000"));
    // The queue of file names is empty by now, which the dialog takes as a cancel, so the count of
    // opened documents must stay at 1.
    form->OpenLogFileBtn->click();  // cancelled
    EXPECT_EQ(fx.launcher.documents.size(), 1);
}

}  // namespace
