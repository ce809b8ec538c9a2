// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the recording commands, the gate, the trigger and decay controls and the
// recording displays, and the recording chain they drive.
#include "app/Unit1.h"

#include "log/LogText.h"
#include "playback/WavePlayer.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "recording/DiskSpaceKludge.h"
#include "recording/RecordingChain.h"
#include "recording/RecordingNames.h"
#include "recording/VoxDecisions.h"
#include "shell/NumberText.h"
#include "shell/Texts.h"
#include "displaymodels/LedTime.h"
#include "widgets/DisplayColours.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMSlider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDebug>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);

void setFill(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    if (p.color(QPalette::Window) == c)
        return;
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

void setTextColour(QWidget *w, QPalette::ColorRole role, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// Between the recording state and a warning in the status strip.
constexpr char kStatusSeparator[] = "  -  ";
constexpr char kChooseInputText[] =
    "Choose an input in the recording control (Settings > Recording Control, F7), then try again: "
    "Sentrel finds it without a restart.";

void enableTimer(BeatTimer *t) {
    if (!t->isActive())
        t->start();
}

}  // namespace

// ---- The chain ----------------------------------------------------------------------

void TForm1::BuildRecordingChain() {
    WaveIn1 = std::make_unique<TMMWaveIn>(*Seams.captureDevice);
    WaveFile1 = std::make_unique<TMMWaveFile>(*Seams.diskSpace);
    ConfigureRecordingChain(*WaveIn1, *WaveFile1);
    WaveIn1->SetSampleRate(InputSampleRate);
    WaveIn1->SetBitLength(InputBitLength);

    SoundTime = std::make_unique<SoundClock>(*Seams.clock);
    DetectorTickedAtMs = SoundTime->nowMs();
    // The meters' refresh is the window's MeterRefresh (app/WindowTimerTable.h, with its rule).
    MMConnector1 = std::make_unique<TMMConnector>(*SoundTime, MMLevel1, MMMeter1, MMOscope1, MeterRefresh);

    // Buffers and device failures arrive from the event loop: each notification is a handler
    // of its own and reports its errors in the standard error box. Open, start, stop and
    // close run inside the commands that cause them.
    WaveIn1->OnBufferReady = [this](const QByteArray &b) {
        CatchUpWithSound();
        Guarded([&] { WaveIn1BufferReady(nullptr, b); });
        Heart->nudge();  // a new level, a written length, a burst's finish text
    };
    // The elapsed time moves with every piece of sound the device hands over.
    WaveIn1->OnCaptured = [this] { Heart->nudge(); };
    ConnectRecordingChain(*WaveIn1, *WaveFile1,
                          [this](const std::function<void()> &stage) { Guarded(stage); });
    WaveIn1->OutputWriting = [this] { return WaveFile1->isStarted() && WaveFile1->Enabled(); };
    WaveIn1->OnOpen = [this] {
        MMConnector1->Open(WaveIn1->SampleRate(), WaveIn1->BitLength(), WaveIn1->Channels());
    };
    WaveIn1->OnClose = [this] { MMConnector1->Close(); };
    WaveIn1->OnStart = [this] { WaveIn1Start(nullptr); };
    WaveIn1->OnStop = [this] { Guarded([&] { WaveIn1Stop(nullptr); }); };
    WaveIn1->OnError = [this](const QString &m) { Guarded([&] { WaveIn1Error(m); }); };
    WaveIn1->OnLost = [this](qint64 ms) { Guarded([&] { WaveIn1Lost(ms); }); };
    WaveIn1->OnNotice = [this](const QString &m) { Guarded([&] { WaveIn1Notice(m); }); };
    WaveFile1->Output = [this](const QByteArray &b) { MMConnector1->Feed(b); };
    WaveFile1->OnClose = [this] { WaveFile1Close(nullptr); };
    BuildBurstDetector();
}

void TForm1::BuildBurstDetector() {
    const auto timer = [](BeatTimer *t) {
        return BurstDetector::Timer{[t] { enableTimer(t); }, [t] { t->stop(); }};
    };
    Detector.DetectSignal = timer(DetectSignal);
    Detector.StartTime1 = timer(StartTime1);
    Detector.EndTime1 = timer(EndTime1);
    Detector.level = [this] { return InputLevel(); };
    Detector.trigger = [this] { return trackbar1->position(); };
    Detector.armed = [this] { return !ReadyBtn->isEnabled() && !BtnPause->isEnabled(); };
    Detector.recording = [this] { return StopBtn->isEnabled(); };
    Detector.logging = [this] { return EditLogging == u"1"; };
    Detector.finishText = [this] { return BurstFinishText; };
    Detector.burstStart = [this] { BurstStart(); };
    Detector.burstEnd = [this] { BurstEnd(); };
}

int TForm1::InputLevel() { return MMConnector1->Value(); }

// ---- Commands -----------------------------------------------------------------------

void TForm1::ReadyBtnClick(QObject *Sender) {
    // A ticked programmed event arms the event instead.
    if (StartCheck->isChecked()) {
        ArmProgrammedEvent();
        return;
    }
    // 2-5.
    StartCheck->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{ProgramStartTime, ProgramEndTime, ProgramStartDate,
                                                        ProgramEndDate, ShowLog})
        w->setEnabled(false);
    ShowLog1->setEnabled(false);
    setTextColour(EditRecFilename2, QPalette::Text, kLime);
    LogWin->clear();
    Logfilename.clear();
    ShowRecordFormat();
    // Monitoring ends; the monitor button waits for the recording to end.
    StopInputClick(Sender);
    StartInput->setEnabled(false);
    StartInput->setText(QStringLiteral("Monitor Input"));
    NameNextRecording(false);
    OpenAndStartRecording();
}

void TForm1::NameNextRecording(bool programmed) {
    if (StopBtn->isEnabled())
        return;
    enableTimer(Timer2);
    enableTimer(PosTimer);
    const QDateTime now = RecordingNameTime(Seams.clock->now(), NameOptions());
    Datelbl = RecordingNameDatePart(now.date(), NameOptions());
    Timelbl = RecordingNameTimePart(now.time(), NameOptions());
    On1->setEnabled(false);
    Off1->setEnabled(false);
    // Arming a programmed event has disabled the log window already.
    if (FileNameMode == 0) {
        if (!programmed)
            LogWin->setEnabled(false);
        // Two recordings started within the same second must not share a name.
        const QString base = FreeRecordingBase(Datelbl + Timelbl);
        WaveFile1->Wave().setFileName(base + QStringLiteral(".wav"));
        LogPath = base;
        ReadyBtn->setEnabled(!WaveFile1->Wave().fileName().isEmpty());
        EditRecFilename = WaveFile1->Wave().fileName();
        EditRecFilename2->setText(EditRecFilename);
        Logfilename = base + QStringLiteral(".log");
        SetStatusPanel(1, programmed ? QStringLiteral("Mode: Programmed") : QStringLiteral("Mode: OTR"));
    } else if (FileNameMode == 1) {
        if (!programmed)
            LogWin->setEnabled(false);
        LogPath = ChosenBaseName;
        Logfilename = ChangeFileExt(ChosenBaseName, QStringLiteral(".log"));
        SetStatusPanel(1, programmed ? QStringLiteral("Mode: Programmed") : QStringLiteral("Mode: Manual"));
        ApplyChooserFormatToInput();
    }
}

void TForm1::OpenAndStartRecording() {
    if (WaveFile1->Wave().fileName().isEmpty())
        return;
    const QString path = WaveFile1->Wave().fileName();
    enableTimer(Timer1);
    PauseBtn->setEnabled(true);
    GateOpenedAtMs = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{btnplay, PlaySlider, BtnStop, btnback, btnforw,
                                                        BtnPause, btnfile})
        w->setEnabled(false);
    try {
        RefuseRecordingOnFullDisk(path);
        WaveIn1->Open();  // the file component creates the file
        PrepareRecordingFile(*WaveFile1);
        WaveIn1->Start();  // WaveIn1Start runs inside
        HourlyCountsFrom = Seams.clock->now();
    } catch (const AppError &e) {
        AbandonFailedRecording();
        // No input: say where one is chosen; Record works again as soon as there is one.
        if (e.message().startsWith(u"WaveInOpen:") || e.message().startsWith(u"WaveInStart:"))
            throw AppError(e.message() + QStringLiteral("\n\n") + QString::fromLatin1(kChooseInputText));
        throw;
    } catch (...) {
        AbandonFailedRecording();
        throw;
    }
}

void TForm1::RefuseRecordingOnFullDisk(const QString &path) {
    const QString folder = QFileInfo(path).absolutePath();
    const qint64 free = Seams.diskSpace->freeBytes(folder);
    const qint64 needed = kRecordingIOBufferSize + qint64(WaveIn1->BufferSize()) + TMMWaveFile::kSpareBytes;
    if (free < 0)
        throw AppError(
            QStringLiteral("Cannot record: the free space of the disk that holds %1 cannot be read.")
                .arg(QDir::toNativeSeparators(folder)));
    if (free < needed)
        throw AppError(
            QStringLiteral("Cannot record: the disk that holds %1 is full (%2 free). Free some space on "
                           "it, then press Record again.")
                .arg(QDir::toNativeSeparators(folder), FormatFileSize(ClampToInt32(free))));
}

void TForm1::ReportRecordingCutShort(TMMWaveFile::CloseCause cause) {
    const QString file = QDir::toNativeSeparators(EditRecFilename);
    const QString length = FormatMilliseconds(WavePlayer->LengthMs());
    QString text;
    if (cause == TMMWaveFile::CloseCause::NoRoom) {
        text = Seams.diskSpace->freeBytes(EditRecFilename) < 0
                   ? QStringLiteral(
                         "The free space of the disk could not be read: the recording %1 was closed at %2, "
                         "complete and playable.")
                         .arg(file, length)
                   : QStringLiteral(
                         "The disk is full: the recording %1 was closed at %2, complete and playable. Free "
                         "some space on the disk, then press Record to go on.")
                         .arg(file, length);
    } else {
        text = QStringLiteral(
                   "Writing to the disk failed: the recording %1 was closed at %2, complete and playable.")
                   .arg(file, length);
    }
    std::fprintf(stderr, "Sentrel: %s\n", text.toLocal8Bit().constData());
    // Said in the recording's log too, after its last row.
    if (EditLogging == u"1") {
        try {
            if (!LogFileExists(ChangeFileExt(LogPath, QStringLiteral(".log"))))
                Log.CreateLogFile();
            Log.AddNotice(text);
        } catch (const AppError &) {
            // The log cannot be written either: the box and standard error say it.
        }
    }
    Seams.dialogs->noticeBox(text);
}

void TForm1::AbandonFailedRecording() {
    // No recording runs: Pause has nothing to pause, and the recording field names no file
    // (a chosen name stays, for the next Record).
    PauseBtn->setEnabled(false);
    if (FileNameMode == 0) {
        EditRecFilename.clear();
        EditRecFilename2->clear();
    }
    ReturnToIdle();
    if (!WaveIn1->Opened())
        return;
    // The file was created but its input never started: close the chain without the close
    // notification (nothing goes into the player) and leave no empty file behind.
    const QString path = WaveFile1->Wave().fileName();
    auto onClose = std::exchange(WaveFile1->OnClose, nullptr);
    try {
        WaveIn1->Close();
    } catch (...) {
        WaveFile1->OnClose = std::move(onClose);
        throw;
    }
    WaveFile1->OnClose = std::move(onClose);
    if (!path.isEmpty())
        QFile::remove(path);
}

void TForm1::WaveIn1Notice(const QString &Message) {
    std::fprintf(stderr, "Sentrel: %s\n", Message.toLocal8Bit().constData());
    // In the recording's log, where it happened; nothing is recorded while monitoring.
    if (StopBtn->isEnabled() && EditLogging == u"1") {
        try {
            Log.AddNotice(Message);
        } catch (const AppError &) {
            // The log's next write reports what is wrong with it; standard error has the notice.
        }
    }
}

void TForm1::ReturnToIdle() {
    Enablecomps();
    ReadyBtn->setEnabled(true);
    StopBtn->setEnabled(false);
    StartInput->setEnabled(true);
    StartInput->setText(QStringLiteral("Monitor Input"));
    On1->setEnabled(true);
    Off1->setEnabled(true);
    LogWin->setEnabled(true);
    // The programmed-event box is as Close leaves it, unless an event is armed.
    if (!ProgramStartTimer->isActive() && !ProgramEndTimer->isActive()) {
        StartCheck->setEnabled(true);
        const bool ticked = StartCheck->isChecked();
        for (QWidget *w : std::initializer_list<QWidget *>{ProgramStartTime, ProgramEndTime, ProgramStartDate,
                                                           ProgramEndDate})
            w->setEnabled(ticked);
    }
    // The playback area offers what it offered before: its file, if it has one.
    btnfile->setEnabled(true);
    const bool playable = !WavePlayer->FileName().isEmpty() && WavePlayer->LengthMs() > 0;
    btnplay->setEnabled(playable);
    PlaySlider->setEnabled(playable);
}

void TForm1::WaveIn1Lost(qint64 Ms) {
    const QString text = QStringLiteral("%1 of captured sound could not be kept and is missing from the recording: "
                                        "the program was held up for too long.")
                             .arg(FormatMilliseconds(Ms));
    qWarning().noquote() << text;
    // Said in the recording's log too, where the gap is: before the next row.
    if (EditLogging == u"1") {
        try {
            Log.AddNotice(text);
        } catch (const AppError &) {
            // The log cannot be written now: its next write reports that; the loss is told below.
        }
    }
    throw AppError(text);
}

void TForm1::WaveIn1Start(QObject *) {
    if (StopInput)
        return;
    Disablecomps();
    ReadyBtn->setEnabled(false);
    StopBtn->setEnabled(true);
}

void TForm1::WaveIn1Stop(QObject *) {
    SoundTime->setBehindMs(0);  // what is left of a backlog is not handed on
    Enablecomps();
    ReadyBtn->setEnabled(true);
    StopBtn->setEnabled(false);
    // An open recording is finalised here and WaveFile1Close runs before this returns.
    WaveIn1->Close();
}

void TForm1::WaveFile1Close(QObject *) {
    const TMMWaveFile::CloseCause cause = WaveFile1->closeCause();
    StopBtnClick(nullptr);
    // The file closed itself: nobody may be watching, so it is said in every way at once.
    if (cause != TMMWaveFile::CloseCause::Closed)
        ReportRecordingCutShort(cause);
}

void TForm1::FinishBurstOfClosedRecording() {
    if (WaveFile1->isOpened() || EditLogging != u"1")
        return;
    if (Log.RowInProgress()) {
        PosTimerTimer(nullptr);  // the closed recording's length
        BurstEnd();
    }
    // What the program had to say during that burst follows its row.
    Log.FlushNotices();
}

void TForm1::WaveIn1Error(const QString &Message) {
    // The stop path has already run: a recording is finalised and closed. A monitoring run
    // ends as Stop Input ends it.
    if (StopInput) {
        StopInputClick(nullptr);
        Enablecomps();
        StartInput->setText(QStringLiteral("Monitor Input"));
    }
    throw AppError(Message);
}

void TForm1::StopBtnClick(QObject *) {
    // 1-3.
    LogWin->setEnabled(true);
    StopBtn->setEnabled(false);
    ReadyBtn->setEnabled(true);
    ProgramStartTimer->stop();
    ProgramEndTimer->stop();
    StartCheck->setEnabled(true);
    if (StartCheck->isChecked()) {
        StartCheck->setChecked(false);
        StartCheckClick(StartCheck);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{ProgramStartTime, ProgramEndTime, ProgramStartDate,
                                                        ProgramEndDate})
        w->setEnabled(false);
    EditRecFilename2->clear();
    On1->setEnabled(true);
    Off1->setEnabled(true);
    // The burst detector waits for the next start.
    DetectSignal->stop();
    EndTime1->stop();
    enableTimer(StartTime1);
    // Minutes and seconds of the recorded time back to 0; the hours stay.
    for (TMMLEDDigit *d : {rrmm2, rrmm, rrss2, rrss})
        d->setValue(0);
    // The digits show 0 now: remember that, so that the next recording redraws a field as
    // soon as its value differs from what is shown.
    ShownRecordTime.minutes = 0;
    ShownRecordTime.seconds = 0;
    SetCaption(FileBytesLbl, QStringLiteral("0 KB"));
    trackbar1->setThumbColor(trackbar1->palette().color(QPalette::Button));
    FileNameMode = 0;
    // With a recording open, WaveIn1Stop closes the input, the file is finalised and
    // this handling runs once more, nested, before Stop returns.
    WaveIn1->Stop();
    PauseBtn->setEnabled(false);
    setFill(StatusLbl, kGreen);
    DiskWarning.clear();
    ShowRecordStatus(QStringLiteral("Standby"));
    setFill(Shape1, kGreen);
    // The recording goes into the player.
    WavePlayer->SetFileName(EditRecFilename);
    EditPlayFilename->setText(WavePlayer->FileName());
    SetCaption(FileLength, FormatMilliseconds(WavePlayer->LengthMs()));
    PlaySlider->setMaxValue(ClampToInt32(WavePlayer->LengthMs()));
    PlaySlider->setPosition(0);
    for (QWidget *w : std::initializer_list<QWidget *>{btnplay, PlaySlider, btnfile, StartInput, SpeedButton3})
        w->setEnabled(true);
    // Playback display.
    const QLocale locale;
    SetCaption(PlaySizeLbl, FormatFileSize(ClampToInt32(QFileInfo(EditRecFilename).size())));
    const QDateTime modified = FileModifiedDate(EditRecFilename);
    SetCaption(PlayDateLbl, locale.toString(modified.date(), QStringLiteral("dd MMM yyyy")));
    SetCaption(RecordTimelbl, locale.toString(modified.time(), QStringLiteral("HH:mm:ss")));
    SetCaption(PlayFormat, RecordFormat->text());
    SetStatusPanel(1, QStringLiteral("Mode: OTR"));
    if (EditRecFilename.isEmpty()) {
        btnplay->setEnabled(false);
        SetCaption(PlayDateLbl, locale.toString(Seams.clock->now().date(), QStringLiteral("dd MMM yyyy")));
        SetStatusPanel(1, QStringLiteral("Mode: OTR"));
    }
    // A burst cut short by the close ends where the recording ends (done by the innermost run
    // of this handling, once the file is finalised).
    FinishBurstOfClosedRecording();
}

void TForm1::PauseBtnClick(QObject *) {
    if (PauseBtn->text() == u"Pause") {
        WaveIn1->Pause();
        PauseBtn->setText(QStringLiteral("Resume"));
    } else if (PauseBtn->text() == u"Resume") {
        WaveIn1->Restart();
        PauseBtn->setText(QStringLiteral("Pause"));
    }
}

void TForm1::StartInputClick(QObject *Sender) {
    if (StartInput->text() == u"Monitor Input") {
        EditRecFilename.clear();
        EditRecFilename2->clear();
        WaveFile1->Wave().setFileName(QString());
        StopInput = true;
        Disablecomps();
        try {
            WaveIn1->Start();  // opens first; with no file name nothing is written
        } catch (const AppError &e) {
            // No input: the window stays idle, and says where an input is chosen.
            StopInput = false;
            Enablecomps();
            throw AppError(e.message() + QStringLiteral("\n\n") + QString::fromLatin1(kChooseInputText));
        }
        StartInput->setText(QStringLiteral("Stop Input"));
    } else if (StartInput->text() == u"Stop Input") {
        StopInputClick(Sender);
        Enablecomps();
        StartInput->setText(QStringLiteral("Monitor Input"));
    }
}

void TForm1::StopInputClick(QObject *) {
    StopInput = false;
    StartInput->setEnabled(true);
    StartInput->setText(QStringLiteral("Monitor Input"));
    WaveIn1->Close();  // a running input stops first, so WaveIn1Stop runs as well
}

void TForm1::StopAndCloseInput() {
    WaveIn1->Stop();
    WaveIn1->Close();
}

// ---- The gate, the trigger and the decay ----------------------------------------------

void TForm1::WaveIn1BufferReady(QObject *, const QByteArray &) {
    if (!ckBVoiceActivated || StopInput)
        return;
    // The level of the sound before this buffer: the buffer reaches the meter after this.
    const GateStep step = GateStepFor(InputLevel(), trackbar1->position(), StopBtn->isEnabled());
    if (step == GateStep::Write) {
        DrawRecordTime();
        SetCaption(FileBytesLbl, FormatFileSize(ClampToInt32(WaveFile1->Wave().dataSize())));
        setFill(Shape1, kRed);
        setFill(StatusLbl, kRed);
        ShowRecordStatus(QStringLiteral("Recording"));
        trackbar1->setThumbColor(kRed);
        const bool opens = !WaveFile1->Enabled();
        WaveFile1->setEnabled(true);
        if (opens) {
            // The sound left out just before this buffer goes in first (pre-roll; nothing
            // is kept while it is off).
            GateOpenedAtMs = ClampToInt32(WaveFile1->Wave().position());
            WaveFile1->writeAhead(WaveIn1->TakePreRoll());
        }
    } else if (step == GateStep::Standby) {
        BurstFinishText = ActualRecordTime.left(20);
        WaveFile1->setEnabled(false);
        setFill(StatusLbl, kGreen);
        ShowRecordStatus(QStringLiteral("Standby"));
        setFill(Shape1, kGreen);
        trackbar1->setThumbColor(trackbar1->palette().color(QPalette::Button));
    }
}

// ---- Pre-roll ---------------------------------------------------------------------------

void TForm1::PreRoll1Click(QObject *) {
    PreRoll = PreRoll == u"1" ? QStringLiteral("0") : QStringLiteral("1");
    ApplyPreRoll();
}

int TForm1::PreRollMs() const {
    bool ok = false;
    const int ms = PreRollLength.trimmed().toInt(&ok);
    return ok ? std::clamp(ms, 1, kMaxPreRollMs) : kDefaultPreRollMs;
}

void TForm1::ApplyPreRoll() {
    const bool on = PreRoll == u"1";
    PreRoll1->setChecked(on);
    WaveIn1->SetPreRollMs(on ? PreRollMs() : 0);
}

std::optional<qint32> TForm1::PreRollBurstStartMs() const {
    if (PreRoll != u"1")
        return std::nullopt;
    if (WaveFile1->Enabled())
        return GateOpenedAtMs;
    return ClampToInt32(WaveFile1->Wave().position());
}

void TForm1::trackbar1Change(QObject *) {
    SetCaption(levelnum, QString::number(trackbar1->position()));
}

void TForm1::SpinButton1UpClick(QObject *) {
    const int d = StrToInt(EditDecay->text()) + 1;
    EditDecay->setText(QString::number(d));
    if (d <= 10)
        MMConnector1->SetDecay(d);
    else
        EditDecay->setText(QStringLiteral("10"));
}

void TForm1::SpinButton1DownClick(QObject *) {
    const int d = StrToInt(EditDecay->text()) - 1;
    EditDecay->setText(QString::number(d));
    if (d > 0)
        MMConnector1->SetDecay(d);
    else
        EditDecay->setText(QStringLiteral("1"));
}

// ---- The burst detector -----------------------------------------------------------------

void TForm1::DetectSignalTimer(QObject *) {
    DetectorTickedAtMs = SoundTime->nowMs();
    Detector.detectSignalTick();
}

void TForm1::StartTime1Timer(QObject *) {
    DetectorTickedAtMs = SoundTime->nowMs();
    Detector.startTime1Tick();
}

void TForm1::EndTime1Timer(QObject *) {
    DetectorTickedAtMs = SoundTime->nowMs();
    Detector.endTime1Tick();
}

void TForm1::CatchUpWithSound() {
    if (!WaveIn1->Backlogged()) {
        SoundTime->setBehindMs(0);
        return;
    }
    // The buffer was captured as long before now as the sound that waits behind it lasts.
    const qint64 wallMs = Seams.clock->nowMs();
    const qint64 capturedAtMs = wallMs - WaveIn1->WaitingMs();
    // The ticks that the held-up window missed, at the timers' rate, in the window's order,
    // with the clock labels and the recorded length as they would have read. No more than the
    // input keeps of a backlog.
    const qint64 interval = DetectSignal->interval();
    const QLocale locale;
    for (qint64 t = std::max(DetectorTickedAtMs, capturedAtMs - TMMWaveIn::kKeepMs) + interval;
         t <= capturedAtMs; t += interval) {
        SoundTime->setBehindMs(wallMs - t);
        const QDateTime at = SoundTime->now();
        DateLbl2 = locale.toString(at.date(), QLocale::ShortFormat);
        TimeLbl2 = LongTimeText(at.time(), locale);
        if (PosTimer->isActive())
            PosTimerTimer(nullptr);
        // Due before this round; one stopped by an earlier tick of the round does not tick.
        const bool detect = DetectSignal->isActive();
        const bool start = StartTime1->isActive();
        const bool end = EndTime1->isActive();
        if (detect && DetectSignal->isActive())
            Guarded([&] { DetectSignalTimer(DetectSignal); });
        if (start && StartTime1->isActive())
            Guarded([&] { StartTime1Timer(StartTime1); });
        if (end && EndTime1->isActive())
            Guarded([&] { EndTime1Timer(EndTime1); });
        DetectorTickedAtMs = t;
    }
    SoundTime->setBehindMs(wallMs - capturedAtMs);
}

// ---- Displays -------------------------------------------------------------------------

void TForm1::PosTimerTimer(QObject *) {
    const TMMWave &wave = WaveFile1->Wave();
    RecordedMs = wave.fileName().isEmpty() ? -1 : ClampToInt32(wave.position());
    ActualRecordTime = FormatMilliseconds(RecordedMs);
}

void TForm1::DrawRecordTime() {
    const LedTime t = SplitLedTime(RecordedMs);
    if (t.hours != ShownRecordTime.hours) {
        rrhh->setValue(t.hours);
        ShownRecordTime.hours = t.hours;
    }
    if (t.seconds != ShownRecordTime.seconds) {
        rrss->setValue(t.seconds);
        ShownRecordTime.seconds = t.seconds;
    }
    if (t.minutes != ShownRecordTime.minutes) {
        rrmm->setValue(t.minutes);
        ShownRecordTime.minutes = t.minutes;
    }
}

void TForm1::Timer1Timer(QObject *) {
    if (!ReadyBtn->isEnabled())
        SetCaption(ElapsedLbl, FormatMilliseconds(WaveIn1->Position()));
}

void TForm1::Timer2Timer(QObject *) {
    filehour = Seams.clock->now().time().toString(QStringLiteral("mm:ss"));
    Diskfree();
    KeepRecordingsTick();
}

void TForm1::Diskfree() {
    const int drive = ComboBoxDrive + 1;
    SetCaption(FreeSpaceLbl, FreeSpaceText(DiskFreeBytes(*Seams.diskSpace, drive)));
    // While recording: warn when the disk will be full within ten minutes of sound.
    QString warning;
    if (StopBtn->isEnabled() && WaveFile1->isOpened()) {
        const qint64 free = Seams.diskSpace->freeBytes(WaveFile1->Wave().fileName());
        const qint64 usable = free - WaveFile1->bytesNeededFor(WaveIn1->BufferSize());
        warning = DiskFullWarning(free < 0 ? -1 : std::max<qint64>(0, usable),
                                  WaveIn1->GetWaveFormat().avgBytesPerSec);
    }
    if (warning != DiskWarning) {
        DiskWarning = warning;
        ShowRecordStatus(StatusLbl->text().section(QString::fromLatin1(kStatusSeparator), 0, 0));
    }
}

void TForm1::ShowRecordStatus(const QString &state) {
    const QString text =
        DiskWarning.isEmpty() ? state : state + QString::fromLatin1(kStatusSeparator) + DiskWarning;
    if (StatusLbl->text() != text)
        StatusLbl->setText(text);
}

void TForm1::Timer4Timer(QObject *) {
    const QDateTime now = Seams.clock->now();
    const QLocale locale;
    const QString dateText = locale.toString(now.date(), QLocale::ShortFormat);
    const QString timeText = LongTimeText(now.time(), locale);
    // The log's date and time are in the time the recordings are named in.
    if (NameOptions().utc) {
        const QDateTime utc = now.toUTC();
        DateLbl2 = locale.toString(utc.date(), QLocale::ShortFormat);
        TimeLbl2 = LongTimeText(utc.time(), locale);
    } else {
        DateLbl2 = dateText;
        TimeLbl2 = timeText;
    }
    SetCaption(RecordDateLbl, locale.toString(now.date(), QStringLiteral("dd MMM yyyy")));
    SetCaption(TimeRecordedLbl, timeText);
    ProgramTimeLbl = timeText;
    ProgramDateLbl = dateText;
    if (!EditPlayFilename->text().isEmpty()) {
        PlaybackFile1->setEnabled(true);
        SpeedButton4->setEnabled(true);
    }
}

void TForm1::MeterRefreshTimer(QObject *) {
    MMConnector1->Refresh();
}

void TForm1::SampleTimerTimer(QObject *) {
    samplerate = QString::number(WaveIn1->SampleRate());
    if (WaveIn1->BitLength() == 16)
        bitrate = QStringLiteral("b16Bit");
    else if (WaveIn1->BitLength() == 8)
        bitrate = QStringLiteral("b8Bit");
}
