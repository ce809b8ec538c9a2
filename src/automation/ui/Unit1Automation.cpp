// Handlers of the programmed event, record on start-up and the new file every hour.
#include "app/Unit1.h"

#include "automation/HourlyRollover.h"
#include "automation/ProgrammedEvent.h"
#include "platform/Clock.h"
#include "shell/Texts.h"
#include "widgets/TMMSlider.h"

#include <QLocale>

namespace {

EventSchedule pickerSchedule(const TForm1 &w) {
    return EventSchedule::fromPickers(w.ProgramStartDate->date(), w.ProgramStartTime->time(),
                                      w.ProgramEndDate->date(), w.ProgramEndTime->time());
}

}  // namespace

// ---- The programmed event -------------------------------------------------------------

void TForm1::StartCheckClick(QObject *) {
    const bool ticked = StartCheck->isChecked();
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
    // 1, 2. The texts of this check, kept where they can be seen.
    HoldProgramStartTime = LongTimeText(ProgramStartTime->time(), locale);
    HoldProgramTimeLbl = ProgramTimeLbl;
    HoldProgramStartDate = locale.toString(ProgramStartDate->date(), QLocale::ShortFormat);
    HoldProgramDateLbl = ProgramDateLbl;
    // 3.
    LockForProgrammedEvent();
    // 4. The first check on or after the start date and time starts the event.
    if (StartDue(pickerSchedule(*this), Seams.clock->now()))
        StartProgrammedRecording();
}

void TForm1::StartProgrammedRecording() {
    // 1.
    ShowLog->setEnabled(false);
    ShowLog1->setEnabled(false);
    LogWin->clear();
    Logfilename.clear();
    ShowRecordFormat();
    // 2.
    StopInputClick(nullptr);
    StartInput->setEnabled(false);
    StartInput->setText(QStringLiteral("Monitor Input"));
    // 3.
    ProgramStartTimer->stop();
    ProgramEndTimer->start();
    // 4, 5.
    NameNextRecording(true);
    OpenAndStartRecording();
}

void TForm1::ProgramEndTimerTimer(QObject *) {
    const QLocale locale;
    // 1, 2.
    HoldProgramEndTime = LongTimeText(ProgramEndTime->time(), locale);
    HoldProgramTimeLbl = ProgramTimeLbl;
    HoldProgramEndDate = locale.toString(ProgramEndDate->date(), QLocale::ShortFormat);
    HoldProgramDateLbl = ProgramDateLbl;
    // 3. The first check on or after the finish date and time ends the event.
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
        OnHour->start();
    }
}

void TForm1::OnHourTimer(QObject *) {
    if (filehour == kRolloverCloseSecond && StopBtn->isEnabled()) {
        StopBtnClick(nullptr);
        OnHour2->start();
        OnHour->stop();
    }
}

void TForm1::OnHour2Timer(QObject *) {
    if (filehour == kRolloverStartSecond && ReadyBtn->isEnabled()) {
        ReadyBtnClick(nullptr);
        OnHour->start();
        OnHour2->stop();
    }
}
