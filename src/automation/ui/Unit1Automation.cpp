// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the programmed event, record on start-up and the new file every hour.
#include "app/Unit1.h"

#include "automation/HourlyRollover.h"
#include "automation/ProgrammedEvent.h"
#include "log/LogText.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "recording/RecordingNames.h"
#include "shell/Texts.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMSlider.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <utility>

namespace {

EventSchedule pickerSchedule(const TForm1 &w) {
    return EventSchedule::fromPickers(w.ProgramStartDate->date(), w.ProgramStartTime->time(),
                                      w.ProgramEndDate->date(), w.ProgramEndTime->time());
}

}  // namespace

// ---- The programmed event -------------------------------------------------------------

void TForm1::StartCheckClick(QObject *) {
    const bool ticked = StartCheck->isChecked();
    // Unticked while armed and before the first start check has locked the box: disarmed.
    if (!ticked && ProgramStartTimer->isActive()) {
        ProgramStartTimer->stop();
        StopBtn2->hide();
        LogWin->setEnabled(true);
    }
    for (QWidget *p : std::initializer_list<QWidget *>{ProgramStartTime, ProgramEndTime, ProgramStartDate,
                                                        ProgramEndDate})
        p->setEnabled(ticked);
    SetStatusPanel(1, ticked ? QStringLiteral("Mode: Programmed") : QStringLiteral("Mode: OTR"));
}

void TForm1::ArmProgrammedEvent() {
    const ArmingVerdict verdict = CheckArming(pickerSchedule(*this), Seams.clock->now());
    if (verdict != ArmingVerdict::Accepted) {
        Seams.dialogs->messageBox(ArmingRefusalText(verdict), {}, MsgType::Warning, MsgButtons::Ok);
        return;
    }
    LogWin->setEnabled(false);
    if (!ProgramStartTimer->isActive())
        ProgramStartTimer->start();
}

void TForm1::LockForProgrammedEvent() {
    for (QWidget *w : std::initializer_list<QWidget *>{StartCheck, ProgramStartTime, ProgramEndTime, ProgramStartDate,
                                                        ProgramEndDate, ReadyBtn, StartInput, PauseBtn})
        w->setEnabled(false);
    StopBtn2->show();
    StopBtn2->raise();  // in front of StopBtn
    for (QWidget *w : std::initializer_list<QWidget *>{btnplay, PlaySlider, BtnStop, btnback, btnforw, BtnPause,
                                                        btnfile})
        w->setEnabled(false);
    SetStatusPanel(1, QStringLiteral("Mode: Programmed"));
}

void TForm1::ProgramStartTimerTimer(QObject *) {
    const QLocale locale;
    // The texts of this check, kept where they can be seen.
    HoldProgramStartTime = LongTimeText(ProgramStartTime->time(), locale);
    HoldProgramTimeLbl = ProgramTimeLbl;
    HoldProgramStartDate = locale.toString(ProgramStartDate->date(), QLocale::ShortFormat);
    HoldProgramDateLbl = ProgramDateLbl;
    LockForProgrammedEvent();
    // The first check on or after the start date and time starts the event.
    if (StartDue(pickerSchedule(*this), Seams.clock->now()))
        StartProgrammedRecording();
}

void TForm1::StartProgrammedRecording() {
    ShowLog->setEnabled(false);
    ShowLog1->setEnabled(false);
    LogWin->clear();
    Logfilename.clear();
    ShowRecordFormat();
    StopInputClick(nullptr);
    StartInput->setEnabled(false);
    StartInput->setText(QStringLiteral("Monitor Input"));
    ProgramStartTimer->stop();
    ProgramEndTimer->start();
    NameNextRecording(true);
    OpenAndStartRecording();
}

void TForm1::ProgramEndTimerTimer(QObject *) {
    const QLocale locale;
    HoldProgramEndTime = LongTimeText(ProgramEndTime->time(), locale);
    HoldProgramTimeLbl = ProgramTimeLbl;
    HoldProgramEndDate = locale.toString(ProgramEndDate->date(), QLocale::ShortFormat);
    HoldProgramDateLbl = ProgramDateLbl;
    // The first check on or after the finish date and time ends the event.
    if (FinishDue(pickerSchedule(*this), Seams.clock->now())) {
        StopBtn2->hide();
        StopBtnClick(nullptr);
        ProgramEndTimer->stop();
    }
}

void TForm1::StopBtn2Click(QObject *) {
    LogWin->setEnabled(true);
    StopBtnClick(nullptr);
    StopBtn2->hide();
}

// ---- Record on start-up and the new file every hour -----------------------------------

void TForm1::RecordonStartup1Click(QObject *) {
    if (RecordonStartup1->isChecked()) {
        SetStatusPanel(3, QStringLiteral("Record On Startup: Disabled"));
        RecordonStartup1->setChecked(false);
        ROS = QStringLiteral("0");
    } else {
        SetStatusPanel(3, QStringLiteral("Record On Startup: Enabled"));
        RecordonStartup1->setChecked(true);
        ROS = QStringLiteral("1");
    }
}

void TForm1::CreatenewFileeveryHour1Click(QObject *) {
    if (CreatenewFileeveryHour1->isChecked()) {
        SetStatusPanel(4, QStringLiteral("File On Hour: Disabled"));
        CreatenewFileeveryHour1->setChecked(false);
        FOH = QStringLiteral("0");
        // Between the hour's close and the next second's start the rollover waits in OnHour2:
        // switched off then, it starts no new recording either, as the menu now says.
        OnHour->stop();
        OnHour2->stop();
    } else {
        SetStatusPanel(4, QStringLiteral("File On Hour: Enabled"));
        CreatenewFileeveryHour1->setChecked(true);
        FOH = QStringLiteral("1");
        // A recording already open is changed at the next hour that begins from now on.
        if (StopBtn->isEnabled())
            HourlyCountsFrom = std::max(HourlyCountsFrom, Seams.clock->now());
        OnHour->start();
    }
}

void TForm1::OnHourTimer(QObject *) {
    if (!StopBtn->isEnabled() || !WaveFile1->isOpened())
        return;
    // The hour is the hour of the time the files are named in.
    const QDateTime now = Seams.clock->now();
    if (HourlyChangeDue(RecordingNameTime(HourlyCountsFrom, NameOptions()),
                        RecordingNameTime(now, NameOptions())))
        ChangeHourlyFile(now);
}

// The hourly change no longer waits for a second step: the next file begins at the hour.
// Nothing starts this timer now; it is kept stopped.
void TForm1::OnHour2Timer(QObject *) {
    OnHour2->stop();
}

void TForm1::ChangeHourlyFile(const QDateTime &now) {
    const bool rowOpen = EditLogging == u"1" && Log.RowInProgress();
    const QString oldPath = WaveFile1->Wave().fileName();
    const bool oldHasSound = !WaveFile1->Wave().isEmpty();
    QString logError;
    // The old file is finalised without its close notification: the recording goes on.
    {
        auto onClose = std::exchange(WaveFile1->OnClose, nullptr);
        try {
            WaveFile1->close();
        } catch (...) {
            WaveFile1->OnClose = std::move(onClose);
            throw;
        }
        WaveFile1->OnClose = std::move(onClose);
    }
    // The burst in progress ends in the old log where the old file ends.
    if (rowOpen) {
        try {
            PosTimerTimer(nullptr);
            BurstEnd();
        } catch (const AppError &e) {
            logError = e.message();
        }
    }
    // A file that never received sound (and so has no log) is not kept.
    if (!oldHasSound && !LogFileExists(ChangeFileExt(LogPath, QStringLiteral(".log"))))
        QFile::remove(oldPath);
    // The next file, dated for the hour's first second.
    FileNameMode = 0;
    const QDateTime named = RecordingNameTime(now, NameOptions());
    Datelbl = RecordingNameDatePart(named.date(), NameOptions());
    Timelbl = RecordingNameTimePart(HourlyFileTime(named), NameOptions());
    const QString base = FreeRecordingBase(Datelbl + Timelbl);
    WaveFile1->Wave().setFileName(base + QStringLiteral(".wav"));
    LogPath = base;
    EditRecFilename = WaveFile1->Wave().fileName();
    EditRecFilename2->setText(EditRecFilename);
    Logfilename = base + QStringLiteral(".log");
    try {
        WaveFile1->open(WaveIn1->GetWaveFormat());
        WaveFile1->Wave().setInfo("ISFT", QStringLiteral("Sentrel"));
        WaveFile1->Wave().setIOBufferSize(32768);
        WaveFile1->start();
    } catch (const AppError &) {
        // The new file cannot be made: the recording ends, the old file goes into the player.
        WaveFile1->Wave().setFileName(oldPath);
        EditRecFilename = oldPath;
        StopBtnClick(nullptr);
        throw;
    }
    HourlyCountsFrom = now;
    GateOpenedAtMs = 0;
    // The window shows the new file from its start.
    LogWin->clear();
    ShowLog->setEnabled(false);
    ShowLog1->setEnabled(false);
    for (TMMLEDDigit *d : {rrmm2, rrmm, rrss2, rrss, rrhh2, rrhh})
        d->setValue(0);
    ShownRecordTime = {};
    SetCaption(FileBytesLbl, QStringLiteral("0 KB"));
    SetStatusPanel(
        1, ProgramEndTimer->isActive() ? QStringLiteral("Mode: Programmed") : QStringLiteral("Mode: OTR"));
    PosTimerTimer(nullptr);
    // The burst goes on as the new log's first row, from 0, dated at the change.
    Timer4Timer(nullptr);
    if (rowOpen && logError.isEmpty()) {
        try {
            BurstStart();
        } catch (const AppError &e) {
            logError = e.message();
        }
    }
    // The folder is kept within its limits for the new file.
    KeepRecordingsTick();
    if (!logError.isEmpty())
        throw AppError(logError);
}
