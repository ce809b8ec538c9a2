// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, exit, the settings load and save, the command group and the status panels.
#include "app/Unit1.h"

#include "platform/AppError.h"
#include "platform/Clock.h"
#include "shell/Convert.h"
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

void TForm1::LoadSettings() {
    const QString key = QString::fromUtf16(kSettingsKey);
    const QString sub = key + u'\\';
    // Trigger, only when the key already exists (a first start keeps the design 10).
    // A value that is missing or empty reads as its default, as on a first start: a store
    // that holds no values (a first run that never reached its exit) starts like no store.
    if (Settings.openKeyFullAccess(key)) {
        const bool probed = Settings.createKey(sub + QStringLiteral("Trigger"));
        const QString text = GetRegistryData(Settings, key, QStringLiteral("Trigger"));
        trackbar1->setPosition(text.isEmpty() ? 10 : StrToInt(text));  // the slider keeps 1..100
        if (!probed)
            trackbar1->setPosition(10);
    }
    // Decay.
    Settings.createKey(sub + QStringLiteral("Delay"));
    EditDecay->setText(GetRegistryData(Settings, key, QStringLiteral("Delay")));
    if (EditDecay->text().isEmpty())
        EditDecay->setText(QStringLiteral("1"));
    // Logging.
    Settings.createKey(sub + QStringLiteral("Logging"));
    EditLogging = GetRegistryData(Settings, key, QStringLiteral("Logging"));
    if (EditLogging.isEmpty())
        EditLogging = QStringLiteral("1");
    // Sample rate.
    Settings.createKey(sub + QStringLiteral("Sample Rate"));
    samplerate = GetRegistryData(Settings, key, QStringLiteral("Sample Rate"));
    if (samplerate.isEmpty())
        samplerate = QStringLiteral("8000");
    else
        SetInputSampleRate(StrToInt(samplerate));
    // Record on start-up.
    Settings.createKey(sub + QStringLiteral("ROS"));
    ROS = GetRegistryData(Settings, key, QStringLiteral("ROS"));
    if (ROS.isEmpty())
        ROS = QStringLiteral("0");
    // File every hour.
    Settings.createKey(sub + QStringLiteral("FOH"));
    FOH = GetRegistryData(Settings, key, QStringLiteral("FOH"));
    if (FOH.isEmpty())
        FOH = QStringLiteral("0");
    // Sample width, without a probe.
    bitrate = GetRegistryData(Settings, key, QStringLiteral("Bit Rate"));
    if (bitrate == u"b16Bit")
        SetInputBitLength(16);
    else if (bitrate == u"b8Bit")
        SetInputBitLength(8);
    // Pre-roll, without a probe: a store without the values keeps it off at 500 ms.
    PreRoll = GetRegistryData(Settings, key, QStringLiteral("PreRoll")) == u"1" ? QStringLiteral("1")
                                                                                : QStringLiteral("0");
    const QString length = GetRegistryData(Settings, key, QStringLiteral("PreRoll Length"));
    PreRollLength = length.isEmpty() ? QString::number(kDefaultPreRollMs) : length;
    ApplyPreRoll();
}

void TForm1::SavetoRegistry() {
    const QString key = QString::fromUtf16(kSettingsKey);
    SetRegistryData(Settings, key, QStringLiteral("Trigger"), QString::number(trackbar1->position()));
    SetRegistryData(Settings, key, QStringLiteral("Delay"), EditDecay->text());
    SetRegistryData(Settings, key, QStringLiteral("Logging"), EditLogging);
    SetRegistryData(Settings, key, QStringLiteral("Sample Rate"), samplerate);
    SetRegistryData(Settings, key, QStringLiteral("Bit Rate"), bitrate);
    SetRegistryData(Settings, key, QStringLiteral("ROS"), ROS);
    SetRegistryData(Settings, key, QStringLiteral("FOH"), FOH);
    SetRegistryData(Settings, key, QStringLiteral("PreRoll"), PreRoll);
    SetRegistryData(Settings, key, QStringLiteral("PreRoll Length"), PreRollLength);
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
}

void TForm1::Disablecomps() {
    NewBtn->setEnabled(false);
    Open1->setEnabled(false);
    Openwavfile1->setEnabled(false);
    OpenLogfile1->setEnabled(false);
    Restoreprogramdefaults1->setEnabled(false);
    OpenLogFileBtn->setEnabled(false);
    SpeedButton3->setEnabled(false);
}

void TForm1::Restoreprogramdefaults1Click(QObject *) {
    // Nothing changes unless the user says Yes.
    if (Seams.dialogs->messageBox(QStringLiteral("Are you sure you want to restore the program defaults?"), {},
                                  MsgType::Information, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    // The trigger's change handler shows the position in levelnum.
    trackbar1->setPosition(10);
    EditDecay->setText(QStringLiteral("1"));
    MMConnector1->SetDecay(1);
    // The logging command does the rest when logging was off.
    EditLogging = QStringLiteral("1");
    On1Click(On1);
    ROS = QStringLiteral("0");
    RecordonStartup1->setChecked(false);
    SetStatusPanel(3, QStringLiteral("Record On Startup: Disabled"));
    // The rollover stops as the menu command stops it.
    FOH = QStringLiteral("0");
    CreatenewFileeveryHour1->setChecked(false);
    SetStatusPanel(4, QStringLiteral("File On Hour: Disabled"));
    OnHour->stop();
    OnHour2->stop();
    // Pre-roll off, at its default length.
    PreRoll = QStringLiteral("0");
    PreRollLength = QString::number(kDefaultPreRollMs);
    ApplyPreRoll();
    Restoretopcm();
}
