// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of opening a file for playback, the transport, winding and the output volume.
#include "app/Unit1.h"

#include "log/LogText.h"
#include "platform/MixerBackend.h"
#include "platform/PlaybackDevice.h"
#include "playback/WavePlayer.h"
#include "playback/ui/MMConnector2.h"
#include "playback/ui/Volumes.h"
#include "shell/NumberText.h"
#include "shell/Texts.h"
#include "widgets/DisplayColours.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMSlider.h"

#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <algorithm>

// Ties one wave player to the window's controls. The transport handlers give the player orders,
// and its callbacks, installed in BuildPlayer, switch the buttons when playing starts or stops and
// feed the meter and oscilloscope. The position comes back by two ways: Timer moves the slider,
// and arriving data redraws the time digits. Winding repeats small seeks from SeekTimer while a
// button is held, and the volume slider is kept in step with the mixer by Timer5.
void TForm1::BuildPlayer() {
    WavePlayer = std::make_unique<TMMWavePlayer>(*Seams.playbackDevice);
    MMConnector2 = std::make_unique<TMMPlayConnector>(*Seams.clock, MMMeter1, MMOscope1);
    WavePlayer->OnStart = [this] {
        // The connector ignores buffers while closed, so it is opened as the first step of a
        // start.
        MMConnector2->Open();
        WavePlayerStart(this);
    };
    // At the end of the file the stop comes from the event loop, outside any handler.
    WavePlayer->OnStop = [this] {
        // Closed ahead of the guarded handler, so the displays come to rest whatever happens in
        // WavePlayerStop.
        MMConnector2->Close();
        Guarded([this] { WavePlayerStop(this); });
    };
    WavePlayer->OnRestart = [this] { WavePlayerRestart(this); };
    WavePlayer->OnData = [this](const QByteArray &pcm, const PcmFormat &f) {
        MMConnector2->Feed(pcm, f.sampleRate, f.bitsPerSample, f.channels);
        Guarded([this] { WavePlayerData(this); });
    };
    // A failure while playing comes from the event loop, outside any handler.
    WavePlayer->OnError = [this](const QString &message) { Seams.dialogs->errorBox(message); };
}

// ---- Opening -------------------------------------------------------------------------------

void TForm1::Openwavfile1Click(QObject *Sender) { btnfileClick(Sender); }

void TForm1::btnfileClick(QObject *) {
    const QString path = Seams.dialogs->openFileName(OpenDialog);
    if (path.isEmpty())
        return;
    // A file that is no readable wave, or whose rate the output cannot play, is refused
    // before anything changes, so the window never shows one file's log and details beside
    // another file in the player.
    {
        // CheckPlayable returns nothing that is tested here, so a refusal has to leave this
        // handler as an exception. The inner block ends the probe's life before LoadPlayFile gives
        // the same path to the player.
        TMMWave probe;
        probe.setFileMustExist(true);
        probe.setFileName(path);
        TMMWavePlayer::CheckPlayable(probe);
    }
    LogWin->clear();
    const QDateTime modified = FileModifiedDate(path);
    const QLocale locale;
    SetCaption(PlayDateLbl, locale.toString(modified.date(), QStringLiteral("dd MMM yyyy")));
    SetCaption(RecordTimelbl, modified.time().toString(QStringLiteral("HH:mm:ss")));
    // The log is looked for beside the sound file under the same base name: take1.wav leads to
    // take1.log.
    Logfilename = ChangeFileExt(path, QStringLiteral(".log"));
    if (QFileInfo::exists(Logfilename)) {
        LogWin->addItems(LogWindowLines(Logfilename));
        ShowLog->setEnabled(true);
        ShowLog1->setEnabled(true);
    } else {
        // Emptied again, so that Logfilename does not keep the path of a log that was not found.
        Logfilename.clear();
        LogWin->addItem(QString::fromLatin1(kNoLogItemText));
    }
    LoadPlayFile(path);
}

void TForm1::LoadPlayFile(const QString &path) {
    // The player takes the file first, because the name, length and audio state shown below are
    // read back from it.
    WavePlayer->SetFileName(path);
    const qint64 size = QFileInfo(path).size();
    SetCaption(PlaySizeLbl, FormatFileSize(ClampToInt32(size)));
    EditPlayFilename->setText(WavePlayer->FileName());
    SetCaption(FileLength, FormatMilliseconds(WavePlayer->LengthMs()));
    const bool audio = WavePlayer->HasAudio();
    btnplay->setEnabled(audio);
    PlaySlider->setEnabled(audio);
    // The slider's scale is the length in milliseconds, so a 90 second file gives 90000 and
    // PlaySliderTrackEnd can hand the slider's position to the player unconverted.
    PlaySlider->setMaxValue(ClampToInt32(WavePlayer->LengthMs()));
    PlaySlider->setPosition(0);
    SpeedButton3->setEnabled(true);
    if (FormReady)
        DrawTime();
    ShowPlayFormat();
}

void TForm1::EditRecFilename2MouseMove(QObject *, Qt::KeyboardModifiers, int, int) {
    EditRecFilename2->setToolTip(EditRecFilename2->text());
}

void TForm1::EditPlayFilenameMouseMove(QObject *, Qt::KeyboardModifiers, int, int) {
    EditPlayFilename->setToolTip(EditPlayFilename->text());
}

// ---- Transport -----------------------------------------------------------------------------

void TForm1::btnPlayClick(QObject *Sender) {
    EditRecFilename.clear();
    EditRecFilename2->clear();
    // The input is stopped before playing begins, as both drive the same meter and oscilloscope.
    // The transport buttons are left alone here: WavePlayerStart switches them once the player
    // reports its start.
    StopInputClick(Sender);
    WavePlayer->Play();
}

// WavePlayerStop undoes these settings, except that PauseBtn and StopBtn are disabled in both:
// after playback ReadyBtn is the one of the three that comes back. A control added to one handler
// usually needs its counterpart in the other.
void TForm1::WavePlayerStart(QObject *) {
    Timer->start();
    btnplay->setEnabled(false);
    BtnStop->setEnabled(true);
    BtnPause->setEnabled(true);
    btnforw->setEnabled(true);
    btnback->setEnabled(true);
    btnfile->setEnabled(false);
    StartInput->setEnabled(false);
    Disablecomps();
    PauseBtn->setEnabled(false);
    ReadyBtn->setEnabled(false);
    StopBtn->setEnabled(false);
    PlaySlider->setThumbColor(kLime);
    PlaySlider->setEnabled(true);
    EnableCallStepping(true);
}

void TForm1::WavePlayerStop(QObject *) {
    Timer->stop();
    // A button released while disabled sends no release: never leave the winding running.
    SeekTimer->stop();
    btnplay->setEnabled(true);
    BtnStop->setEnabled(false);
    BtnPause->setEnabled(false);
    btnforw->setEnabled(false);
    btnback->setEnabled(false);
    btnfile->setEnabled(true);
    // Timer no longer ticks, so the slider is brought to the player's final position here, before
    // it is disabled.
    PlaySlider->setPosition(ClampToInt32(PlaySliderPosition(WavePlayer->Position())));
    StartInput->setEnabled(true);
    Enablecomps();
    PauseBtn->setEnabled(false);
    ReadyBtn->setEnabled(true);
    StopBtn->setEnabled(false);
    PlaySlider->setThumbColor(palette().color(QPalette::Button));
    PlaySlider->setEnabled(false);
    EnableCallStepping(false);
}

void TForm1::WavePlayerRestart(QObject *) { BtnPause->setEnabled(true); }

void TForm1::WavePlayerData(QObject *) {
    if (FormReady)
        DrawTime();
}

void TForm1::BtnPauseClick(QObject *) {
    // The caption is the pause state itself; no separate flag is kept here. A translated or
    // reworded caption would match neither branch and the click would do nothing.
    if (BtnPause->text() == u"Pause") {
        btnforw->setEnabled(false);
        btnback->setEnabled(false);
        // While paused, stopping and winding are disabled, which leaves resuming as the way on
        // from this button group.
        BtnStop->setEnabled(false);
        WavePlayer->Pause();
        BtnPause->setText(QStringLiteral("Resume"));
    } else if (BtnPause->text() == u"Resume") {
        BtnStop->setEnabled(true);
        btnforw->setEnabled(true);
        btnback->setEnabled(true);
        WavePlayer->Restart();
        BtnPause->setText(QStringLiteral("Pause"));
    }
}

void TForm1::BtnStopClick(QObject *) { WavePlayer->Stop(); }

void TForm1::TimerTimer(QObject *) {
    // During a drag the slider belongs to the user; without this test each tick would pull the
    // thumb back to the playing position.
    if (!SliderDragging)
        PlaySlider->setPosition(ClampToInt32(PlaySliderPosition(WavePlayer->Position())));
}

void TForm1::PlaySliderChange(QObject *) {
    // DrawTime reads the player's position, not the slider's, so dragging the thumb does not
    // preview a time; the digits follow once the drag has ended and the player has moved.
    if (FormReady)
        DrawTime();
}

void TForm1::PlaySliderTrack(QObject *) { SliderDragging = true; }

void TForm1::PlaySliderTrackEnd(QObject *) {
    // The player is moved before the flag falls, so a tick cannot return the thumb to the old
    // position in between.
    WavePlayer->SetPosition(PlaySlider->position());
    SliderDragging = false;
}

void TForm1::DrawTime() {
    // An update holds a value just for the digits to be set; a missing one leaves its display
    // untouched.
    const LedUpdates u = DrawTimeUpdates(WavePlayer->Position(), PlayShown);
    if (u.hh)
        hh->setValue(*u.hh);
    if (u.mm)
        mm->setValue(*u.mm);
    if (u.ss)
        ss->setValue(*u.ss);
}

// ---- Winding -------------------------------------------------------------------------------

void TForm1::btnForwMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    // Both winding buttons share SeekTimer, so the direction is set before the timer starts and is
    // read at each tick. A press released before the first tick moves nothing.
    SeekTimerTag = SeekDirection::Forward;
    SeekTimer->start();
}

void TForm1::btnForwMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { SeekTimer->stop(); }

void TForm1::BtnBackMouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    SeekTimerTag = SeekDirection::Back;
    SeekTimer->start();
}

void TForm1::BtnBackMouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { SeekTimer->stop(); }

void TForm1::SeekTimerTimer(QObject *) {
    // Each step starts from the player's current position, so holding the button adds up steps;
    // the length is passed along for SeekStep to work with.
    WavePlayer->SetPosition(SeekStep(WavePlayer->Position(), WavePlayer->LengthMs(), SeekTimerTag));
}

// ---- Output volume -------------------------------------------------------------------------

void TForm1::BuildVolume() {
    // No bar is attached here, so the component's own refresh timer stays stopped; Timer5 does the
    // polling for VolAdjust.
    VolCtrl = std::make_unique<TVolumeControl>(*Seams.mixer);
}

// A read that differs from the slider moves it, and the move writes the value back: the
// output then has equal channels of that value x 256, which reads back the same.
void TForm1::Timer5Timer(QObject *) { VolAdjust->setPosition(VolCtrl->WaveVolume()); }

// Runs for the user's moves and for those made by Timer5Timer alike.
void TForm1::VolAdjustChange(QObject *) { VolCtrl->setWaveVolume(VolAdjust->position()); }
