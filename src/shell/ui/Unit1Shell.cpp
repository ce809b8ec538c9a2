// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, exit, the settings load and save, the command group and the status panels.
#include "app/Unit1.h"

#include "platform/AppError.h"
#include "platform/Clock.h"
#include "shell/NumberText.h"
#include "widgets/TMMSlider.h"

#include <QDir>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <exception>

void TForm1::SetInputSampleRate(int hz) {
    InputSampleRate = std::clamp(hz, 8000, 100000);
    WaveIn1->SetSampleRate(InputSampleRate);
}

void TForm1::SetInputBitLength(int bits) {
    InputBitLength = bits == 16 ? 16 : 8;
    WaveIn1->SetBitLength(InputBitLength);
}

void TForm1::SetStatusPanel(int index, const QString &text) { StatusBar1->setPanelText(index, text); }

QString TForm1::StatusPanel(int index) const { return StatusBar1->panelText(index); }

void TForm1::FormCreate(QObject *Sender) {
    const QDateTime now = Seams.clock->now();
    const QLocale locale;

    // Programmed-event pickers.
    ProgramStartDate->setDate(now.date());
    ProgramEndDate->setDate(now.date());
    ProgramStartTime->setTime(now.time());
    ProgramEndTime->setTime(now.time());
    // Dates of the two displays.
    SetCaption(RecordDateLbl, locale.toString(now.date(), QStringLiteral("dd MMM yyyy")));
    SetCaption(PlayDateLbl, locale.toString(now.date(), QStringLiteral("dd MMM yyyy")));
    // Parts of the next dated file name.
    Datelbl = locale.toString(now.date(), QStringLiteral("ddMMMyyyy-"));
    Timelbl = locale.toString(now.time(), QStringLiteral("hhmm"));
    StartupDir = QDir::currentPath();
    HelpFile = QStringLiteral("Sentrel.html");
    FormReady = true;
    FileNameMode = 0;
    LoadSettings();
    // Logging state; any text but "1" or "0" leaves the design state.
    if (EditLogging == u"1") {
        SetStatusPanel(2, QStringLiteral("Logging: On"));
        On1->setChecked(true);
        Off1->setChecked(false);
        StampBtn->setEnabled(true);
        StampTxt->setEnabled(true);
    } else if (EditLogging == u"0") {
        SetStatusPanel(2, QStringLiteral("Logging: Off"));
        On1->setChecked(false);
        Off1->setChecked(true);
        StampBtn->setEnabled(false);
        StampTxt->setEnabled(false);
    }
    // The level meter's decay.
    MMConnector1->SetDecay(StrToInt(EditDecay->text()));
    // Playback, convert and recording transport start disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{btnplay, BtnStop, btnback, btnforw, BtnPause, PlaySlider,
                                                        SpeedButton3, PauseBtn, StopBtn})
        w->setEnabled(false);
    ShowRecordFormat();
    // What fails from here on (a list that cannot be read, Record without an input) does not
    // stop the rest of start-up: each is reported once start-up is complete.
    QStringList problems;
    const auto attempt = [&problems](const auto &work) {
        try {
            work();
        } catch (const AppError &e) {
            problems.append(e.message());
        }
    };
    attempt([this] { CreatePrefixFileToLoad(); });
    attempt([this] { CreateAirPrefixFileToLoad(); });
    // Record on start-up.
    if (ROS == u"0") {
        SetStatusPanel(3, QStringLiteral("Record On Startup: Disabled"));
        RecordonStartup1->setChecked(false);
    } else if (ROS == u"1") {
        SetStatusPanel(3, QStringLiteral("Record On Startup: Enabled"));
        RecordonStartup1->setChecked(true);
        attempt([this, Sender] { ReadyBtnClick(Sender); });
    }
    // File every hour: the menu command switches the feature on.
    if (FOH == u"0") {
        SetStatusPanel(4, QStringLiteral("File On Hour: Disabled"));
        CreatenewFileeveryHour1->setChecked(false);
    } else if (FOH == u"1") {
        SetStatusPanel(4, QStringLiteral("File On Hour: Enabled"));
        CreatenewFileeveryHour1Click(CreatenewFileeveryHour1);
        CreatenewFileeveryHour1->setChecked(true);
    }
    for (const QString &problem : problems)
        Seams.dialogs->errorBox(problem);
}

StoredSettingsTable TForm1::StoredSettings() {
    using Read = StoredSetting::Read;
    const auto text = [](QString &field) { return [&field] { return field; }; };
    const auto take = [](QString &field) { return [&field](const QString &t) { field = t; }; };
    return {
        // The trigger is loaded only when the key exists (a first start keeps the design 10);
        // the slider keeps 1..100.
        {QStringLiteral("Trigger"), Read::ProbedWhenKeyExists, QStringLiteral("10"),
         [this] { return QString::number(trackbar1->position()); },
         [this](const QString &t) { trackbar1->setPosition(StrToInt(t)); },
         [this] { trackbar1->setPosition(10); }},  // its change handler shows it in levelnum
        // The decay reaches the level meter at start-up once the logging state is shown.
        {QStringLiteral("Delay"), Read::Probed, QStringLiteral("1"), [this] { return EditDecay->text(); },
         [this](const QString &t) { EditDecay->setText(t); },
         [this] {
             EditDecay->setText(QStringLiteral("1"));
             MMConnector1->SetDecay(1);
         }},
        // The logging command does the rest when logging was off.
        {QStringLiteral("Logging"), Read::Probed, QStringLiteral("1"), text(EditLogging), take(EditLogging),
         [this] {
             EditLogging = QStringLiteral("1");
             On1Click(On1);
         }},
        // Rate and width come back with the recording format (Restoretopcm).
        {QStringLiteral("Sample Rate"),
         Read::Probed,
         QStringLiteral("8000"),
         text(samplerate),
         [this](const QString &t) {
             samplerate = t;
             SetInputSampleRate(StrToInt(t));
         },
         {}},
        {QStringLiteral("Bit Rate"),
         Read::Plain,
         QString(),
         text(bitrate),
         [this](const QString &t) {
             bitrate = t;
             if (bitrate == u"b16Bit")
                 SetInputBitLength(16);
             else if (bitrate == u"b8Bit")
                 SetInputBitLength(8);
         },
         {}},
        {QStringLiteral("ROS"), Read::Probed, QStringLiteral("0"), text(ROS), take(ROS),
         [this] {
             ROS = QStringLiteral("0");
             RecordonStartup1->setChecked(false);
             SetStatusPanel(3, QStringLiteral("Record On Startup: Disabled"));
         }},
        // The rollover stops as the menu command stops it.
        {QStringLiteral("FOH"), Read::Probed, QStringLiteral("0"), text(FOH), take(FOH),
         [this] {
             FOH = QStringLiteral("0");
             CreatenewFileeveryHour1->setChecked(false);
             SetStatusPanel(4, QStringLiteral("File On Hour: Disabled"));
             OnHour->stop();
             OnHour2->stop();
         }},
        // Off unless "1"; at its default length when none is stored.
        {QStringLiteral("PreRoll"), Read::Plain, QString(), text(PreRoll),
         [this](const QString &t) { PreRoll = t == u"1" ? QStringLiteral("1") : QStringLiteral("0"); },
         [this] { PreRoll = QStringLiteral("0"); }},
        {QStringLiteral("PreRoll Length"), Read::Plain, QString::number(kDefaultPreRollMs),
         text(PreRollLength), take(PreRollLength),
         [this] { PreRollLength = QString::number(kDefaultPreRollMs); }},
        {QStringLiteral("File Names"), Read::Plain, kDatedFileNames, text(FileNames), take(FileNames),
         [this] { FileNames = kDatedFileNames; }},
        {QStringLiteral("File Times"), Read::Plain, kLocalFileTimes, text(FileTimes), take(FileTimes),
         [this] { FileTimes = kLocalFileTimes; }},
        {QStringLiteral("Keep Size GB"), Read::Plain, QStringLiteral("0"), text(KeepSizeGB), take(KeepSizeGB),
         [this] { KeepSizeGB = QStringLiteral("0"); }},
        {QStringLiteral("Keep Days"), Read::Plain, QStringLiteral("0"), text(KeepDays), take(KeepDays),
         [this] { KeepDays = QStringLiteral("0"); }},
    };
}

// A value that is missing or empty loads as its default, as on a first start: a store that
// holds no values (a first run that never reached its exit) starts like no store.
void TForm1::LoadSettings() {
    LoadStoredSettings(Settings, QString::fromUtf16(kSettingsKey), StoredSettings());
    ApplyPreRoll();
    ApplyFileNames();
    ApplyKeepRecordings();
}

void TForm1::SavetoRegistry() {
    SaveStoredSettings(Settings, QString::fromUtf16(kSettingsKey), StoredSettings());
}

// Both exit paths: save, stop and close the input, end. A failed save is reported and the
// exit goes on, so that the program can always be left and an open recording is completed.
void TForm1::FormClose(QObject *) {
    Guarded([this] { SavetoRegistry(); });
    StopAndCloseInput();
    ExitDone = true;
    Q_EMIT endApplication();
}

void TForm1::Exit1Click(QObject *) {
    Guarded([this] { SavetoRegistry(); });
    StopAndCloseInput();
    ExitDone = true;
    Q_EMIT endApplication();
}

void TForm1::EndSession() {
    if (ExitDone)
        return;
    Q_EMIT endApplication();
    const auto step = [](const char *what, const auto &work) {
        try {
            work();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "Sentrel: %s at exit: %s\n", what, e.what());
        }
    };
    step("saving the settings", [this] { SavetoRegistry(); });
    // Nobody chose to cut this burst short: its row gets the end that the recording got.
    const bool rowOpen = StopBtn->isEnabled() && EditLogging == u"1" && Log.RowInProgress();
    step("closing the recording", [this] { StopAndCloseInput(); });
    // The close completes the row itself; this is for a close that failed before it could.
    if (rowOpen && Log.RowInProgress()) {
        step("completing the log", [this] {
            PosTimerTimer(nullptr);
            BurstEnd();
        });
    }
    ExitDone = true;
    Q_EMIT endApplication();
}

void TForm1::BitBtn1Click(QObject *Sender) { Exit1Click(Sender); }

void TForm1::Enablecomps() {
    NewBtn->setEnabled(true);
    Open1->setEnabled(true);
    Openwavfile1->setEnabled(true);
    OpenLogfile1->setEnabled(true);
    Restoreprogramdefaults1->setEnabled(true);
    OpenLogFileBtn->setEnabled(true);
    SpeedButton3->setEnabled(true);
    FileNames1->setEnabled(true);
}

void TForm1::Disablecomps() {
    NewBtn->setEnabled(false);
    Open1->setEnabled(false);
    Openwavfile1->setEnabled(false);
    OpenLogfile1->setEnabled(false);
    Restoreprogramdefaults1->setEnabled(false);
    OpenLogFileBtn->setEnabled(false);
    SpeedButton3->setEnabled(false);
    // A recording keeps the naming and the log times it began with.
    FileNames1->setEnabled(false);
}

void TForm1::Restoreprogramdefaults1Click(QObject *) {
    // Nothing changes unless the user says Yes.
    if (Seams.dialogs->messageBox(QStringLiteral("Are you sure you want to restore the program defaults?"), {},
                                  MsgType::Information, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    RestoreStoredSettings(StoredSettings());
    ApplyPreRoll();
    ApplyFileNames();
    ApplyKeepRecordings();
    Restoretopcm();
}
