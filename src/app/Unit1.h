// SPDX-License-Identifier: GPL-3.0-or-later
// Unit1.h: the main window, TForm1 (kept under its unit name Unit1).
#pragma once
// The main window. It holds every control, every command handler and all program state.
// Controls and state are public so that each subsystem's handlers (defined in the ui/
// folder of that subsystem) and the tests reach them directly. Handlers take the control
// that raised them as Sender; the window binds each one once, through the standard error
// box (app/Guard.h).
//
// Where the definitions live:
//   shell/ui/Unit1Shell.cpp          start-up, exit, settings load and save, command group
//   recording/ui/Unit1Recording.cpp  record commands, gate, trigger and decay, displays
//   log/ui/Unit1Log.cpp              logging switch, stamp, log window
//   playback/ui/Unit1Playback.cpp    opening, transport, winding, volume
//   automation/ui/Unit1Automation.cpp programmed event, record on start-up, file on hour
//   formats/ui/Unit1Formats.cpp      new file, record format, conversion
//   prefix/ui/Unit1Prefix.cpp        prefix lists and search
//   desktop/ui/Unit1Desktop.cpp      tools, help, web site, update, about
#include "app/Controls.h"
#include "app/Guard.h"
#include "app/Heartbeat.h"
#include "app/WindowTimerTable.h"
#include "app/Seams.h"
#include "desktop/DesktopSettings.h"
#include "log/ActivityLog.h"
#include "log/LogCalls.h"
#include "log/LogReading.h"
#include "log/ui/LogListView.h"
#include "playback/Transport.h"
#include "prefix/PrefixTables.h"
#include "prefix/ui/ListFilesWatch.h"
#include "platform/Dialogs.h"
#include "recording/BurstDetector.h"
#include "recording/RecordingNames.h"
#include "recording/SoundClock.h"
#include "recording/WaveFile.h"
#include "recording/WaveIn.h"
#include "recording/ui/MMConnector.h"
#include "shell/SettingsStore.h"
#include "shell/StoredSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>

class TMMLEDDigit;
class TMMLevel;
class TMMMeter;
class TMMOscope;
class TMMSlider;
class TAboutBox;
class TTimelineForm;
class TConvertForm;
class TPrefixFrm;
class TMMWavePlayer;
class TMMPlayConnector;
class CodecManager;
class PlaybackDevice;
class QProgressDialog;
class MixerBackend;
class TVolumeControl;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window from its design and runs FormCreate. Nothing is shown.
    explicit TForm1(const TForm1Seams &seams, QWidget *parent = nullptr);
    ~TForm1() override;

    TForm1Seams Seams;
    SettingsStore Settings;

    // The other windows, set by whoever creates them (they are made after this one).
    TAboutBox *AboutBox = nullptr;
    TConvertForm *ConvertForm = nullptr;
    TPrefixFrm *PrefixFrm = nullptr;

    // ---- Hidden state fields (never shown; texts compared exactly) ----
    QString EditLogging = QStringLiteral("1");
    QString samplerate = QStringLiteral("8000");
    QString bitrate = QStringLiteral("b8Bit");
    QString ROS = QStringLiteral("0");
    QString FOH = QStringLiteral("0");
    QString Datelbl = QStringLiteral("Datelbl");
    QString Timelbl = QStringLiteral("Timelbl");
    QString EditRecFilename;
    QString Logfilename;
    QString ActualRecordTime = QStringLiteral("00:00.000");
    QString DateLbl2 = QStringLiteral("Datelbl2");
    QString TimeLbl2 = QStringLiteral("Timelbl2");
    QString ProgramDateLbl = QStringLiteral("ProgramDateLbl");
    QString ProgramTimeLbl = QStringLiteral("ProgramTimeLbl");
    QString filehour = QStringLiteral("filehour");
    bool ckBVoiceActivated = true;  // the "VOX" box: checked, no command changes it
    bool StopInput = false;         // the hidden "Stop Input" button's enabled flag
    int ComboBoxDrive = -1;         // selected index over the drives "A".."Z"; -1: none
    QString HoldProgramTimeLbl = QStringLiteral("HoldProgramTimeLbl");
    QString HoldProgramStartTime = QStringLiteral("HoldProgramStartTime");
    QString HoldProgramStartDate = QStringLiteral("HoldProgramStartDate");
    QString HoldProgramDateLbl = QStringLiteral("HoldProgramDateLbl");
    QString HoldProgramEndTime = QStringLiteral("HoldProgramEndTime");
    QString HoldProgramEndDate = QStringLiteral("HoldProgramEndDate");
    QString Logtime = QStringLiteral("0:06");
    QString GetTimeString = QStringLiteral("GetTimeString");
    QString DisplayStringCOunt = QStringLiteral("DisplayStringCOunt");
    LogGrid StringGrid1;  // the jump's working copy of the log's fields
    QString PrefixResultBox = QStringLiteral("1");
    QString MyListResultBox = QStringLiteral("1");
    QString currentversion = QStringLiteral("2.0");
    QString webversion = QStringLiteral("webversion");
    QString website;
    QString updatepath;
    QString downloadpath;
    QString HelpFile;  // the application's help file, relative to the current directory

    // Sample rate and width loaded from the settings, applied to the audio input WaveIn1 as
    // they are loaded. Rate kept within 8000..100000 Hz, width 8 or 16 bits.
    int InputSampleRate = 8000;
    int InputBitLength = 8;
    void SetInputSampleRate(int hz);
    void SetInputBitLength(int bits);

    // ---- Window-level variables ----
    bool FormReady = false;
    int FileNameMode = 0;
    QString StartupDir;
    // The activity log's writers and variables (log/ActivityLog.h). The variables are held
    // once, by the log; the names below are the window's names for them.
    ActivityLog Log;
    QString &LogPath = Log.LogPath;
    QString &BurstStartText = Log.BurstStartText;
    QString &BurstFinishText = Log.BurstFinishText;
    qint32 &BurstStartMs = Log.BurstStartMs;
    qint32 &BurstEndMs = Log.BurstEndMs;
    QString &BurstDurationText = Log.BurstDurationText;
    qint32 RecordedMs = 0;
    qint32 &LogRowsBefore = Log.LogRowsBefore;
    QString &PendingStamp = Log.PendingStamp;
    bool SliderDragging = false;
    QString ChannelWord;
    QString WindowsDir;
    // The two prefix lists: "prefix.txt" and "mylist.txt", 7000 entries each.
    PrefixEntries PrefixTable;
    PrefixEntries MyListTable;

    // ---- Controls ----
    QWidget *ClientArea;  // the 634 x 403 client area below the menu bar
    QFrame *ToolbarPanel; // the toolbar strip "_"
    QToolButton *OpenLogFileBtn, *ShowLog, *SpeedButton2, *SpeedButton1, *SpeedButton4, *editham,
        *editmylist, *SpeedButton3;
    QPushButton *BitBtn1;

    QGroupBox *GroupBox4;  // "Recording"
    TMMSlider *trackbar1;
    TMMLevel *MMLevel1;
    QLabel *levelnum;
    QLineEdit *EditDecay;
    TSpinButton *SpinButton1;
    TMMMeter *MMMeter1;
    TMMOscope *MMOscope1;
    QFrame *Panel1, *Panel2;
    QFrame *Shape1;
    QLabel *StatusLbl;
    QPushButton *NewBtn, *ReadyBtn, *StartInput, *PauseBtn, *StopBtn, *StopBtn2, *StampBtn, *Search;
    QLineEdit *EditRecFilename2, *StampTxt, *SearchBox;
    QComboBox *SearchType;
    QGroupBox *GroupBox2;  // programmed event
    QCheckBox *StartCheck;
    QLabel *StartLabel, *FinishLabel;
    TDateTimePicker *ProgramStartTime, *ProgramEndTime, *ProgramStartDate, *ProgramEndDate;
    QLabel *RecDateCaption, *RecordDateLbl, *RecTimeCaption, *TimeRecordedLbl, *ElapsedCaption,
        *ElapsedLbl, *FreeSpaceLbl, *RecSizeCaption, *FileBytesLbl;
    TClickLabel *RecordFormat;
    TMMLEDDigit *rrhh2, *rrhh, *MMLEDDigit1, *rrmm2, *rrmm, *MMLEDDigit4, *rrss2, *rrss;

    QGroupBox *GroupBox3;  // "Playback"
    QFrame *Panel3;
    QPushButton *btnfile, *btnback, *btnplay, *btnforw, *BtnPause, *BtnStop;
    QLineEdit *EditPlayFilename;
    TMMSlider *PlaySlider;
    TMMSlider *VolAdjust;
    QLabel *PlayDateCaption, *PlayDateLbl, *PlayTimeCaption, *RecordTimelbl, *PlaySizeCaption,
        *PlaySizeLbl, *PlayFormat, *LengthCaption, *FileLength;
    TMMLEDDigit *hh2, *hh, *MMLEDDigit5, *mm2, *mm, *Colon1, *ss2, *ss;

    QGroupBox *GroupBox1;  // "Logging"
    QHeaderView *HeaderControl1;
    LogListView *LogWin;

    TStatusBar *StatusBar1;

    // Menu
    QMenu *fILE1, *Edit1, *Logging1, *ools1, *About1;
    QAction *Open1, *Openwavfile1, *OpenLogfile1, *Exit1;
    QAction *AmateurList1, *MyList2, *PlaybackFile1;
    QAction *On1, *Off1, *ShowLog1;
    QAction *Recording1, *Playback1, *RecordonStartup1, *CreatenewFileeveryHour1,
        *Restoreprogramdefaults1;
    QAction *Help1, *Upgrade1, *VisitSentrelWebsite1, *About2;

    // Timers (app/WindowTimerTable.h: interval, starting state, handlers and rule of each);
    // intervals of 1 ms run at the desktop's timer granularity. The two list size checks
    // (every 100 ms) ride on Timer5's tick rather than waking the program themselves.
#define SENTREL_DECLARE_TIMER(member, ...) BeatTimer *member = nullptr;
    SENTREL_WINDOW_TIMERS(SENTREL_DECLARE_TIMER)
#undef SENTREL_DECLARE_TIMER
    // Ticks all of them from one wake-up, and not at all a timer whose tick could change
    // nothing (app/Heartbeat.h; the rules are in the table).
    Heartbeat *Heart = nullptr;
    // The objects whose enabling, showing, hiding or minimising wakes the sleeping timers: those
    // the table's rules read (its wokenBy column), each once, in the order of the table.
    QList<QObject *> WakeList();

    // File dialogs
    const FileDialogSpec SaveDialog1{QStringLiteral("Save Wave File As"),
                                     QStringLiteral("Wave files (*.wav)"), {}};
    const FileDialogSpec OpenDialog{QStringLiteral("Open Wave File"),
                                    QStringLiteral("Wave Files(*.wav)"), {}};
    const FileDialogSpec OpenLogfile{{},
                                     QStringLiteral("Logfiles (*.log);;All files (*)"), {}};

    // ---- Shell (shell/ui/Unit1Shell.cpp) ----
    void FormCreate(QObject *Sender);
    void FormClose(QObject *Sender);
    void Exit1Click(QObject *Sender);
    void BitBtn1Click(QObject *Sender);
    void Enablecomps();
    void Disablecomps();
    void LoadSettings();
    void SavetoRegistry();
    void Restoreprogramdefaults1Click(QObject *Sender);
    // The session ends or the process is told to terminate (SIGTERM, SIGINT, SIGHUP): the
    // exit of Exit1Click, done without a user to answer. The event loop is told to end
    // first, so that no message box can wait; a failing step is written to stderr and the
    // next one still runs; a burst in progress gets its log row completed with the length
    // of the finished recording. Does nothing once an exit has run.
    void EndSession();
    // True once an exit (Exit1Click, FormClose or EndSession) has saved the settings and
    // released the input.
    bool ExitDone = false;
    // The stored settings, each once: name, how it is read, its fallback, and how this
    // window gives, takes and restores it. LoadSettings, SavetoRegistry and
    // Restoreprogramdefaults1Click walk it.
    StoredSettingsTable StoredSettings();
    void SetStatusPanel(int index, const QString &text);

    // ---- File names and kept recordings (shell/ui/Unit1Settings.cpp) ----
    // Settings > File names: "Dated" (15Dec2026-203012.wav) or "ISO" (2026-12-15_203012.wav),
    // in "Local" time or "UTC" (the time followed by "Z"; the log's dates and times in UTC
    // too). Stored as "File Names" and "File Times"; for the next recording.
    QString FileNames = kDatedFileNames;
    QString FileTimes = kLocalFileTimes;
    RecordingNameOptions NameOptions() const;
    // Settings > Keep recordings: the recordings of the folder kept under a size (GB) and/or
    // an age (days); "0" for no limit, both "0" (the default) for off. Stored as
    // "Keep Size GB" and "Keep Days".
    QString KeepSizeGB = QStringLiteral("0");
    QString KeepDays = QStringLiteral("0");
    QMenu *FileNames1 = nullptr, *KeepRecordings1 = nullptr;
    QAction *DatedNames1 = nullptr, *IsoNames1 = nullptr, *UtcNames1 = nullptr;
    QList<QAction *> KeepSizeItems, KeepAgeItems;  // data(): the stored text of the choice
    void BuildSettingsMenus();
    void FileNames1Click(QObject *Sender);  // Sender: DatedNames1 or IsoNames1
    void UtcNames1Click(QObject *Sender);
    void KeepSize1Click(QObject *Sender);  // Sender: one of KeepSizeItems
    void KeepAge1Click(QObject *Sender);   // Sender: one of KeepAgeItems
    // The menu ticks (and the log's time) from the texts.
    void ApplyFileNames();
    void ApplyKeepRecordings();
    // While recording, the folder's recordings are brought within the limits when the file
    // changes (Record, the hourly change) and once an hour; Timer2's tick asks.
    void KeepRecordingsTick();
    QString KeptForFile;  // the recording for which the limits were last applied
    QDateTime KeptAt;     // and when

    QString StatusPanel(int index) const;

    // ---- Recording (recording/ui/Unit1Recording.cpp) ----
    void ReadyBtnClick(QObject *Sender);
    void StopBtnClick(QObject *Sender);
    void PauseBtnClick(QObject *Sender);
    void StartInputClick(QObject *Sender);
    void StopInputClick(QObject *Sender);
    void trackbar1Change(QObject *Sender);
    void SpinButton1UpClick(QObject *Sender);
    void SpinButton1DownClick(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    void Timer2Timer(QObject *Sender);
    void Timer4Timer(QObject *Sender);
    void SampleTimerTimer(QObject *Sender);
    void DetectSignalTimer(QObject *Sender);
    void StartTime1Timer(QObject *Sender);
    void EndTime1Timer(QObject *Sender);
    void PosTimerTimer(QObject *Sender);
    // The meters' refresh (MeterRefresh, run while the input is open): measures what is due.
    void MeterRefreshTimer(QObject *Sender);
    // Exit steps 2 and 3: stop the audio input, then close it.
    void StopAndCloseInput();
    // The recording chain, in the order each captured buffer takes: the audio input, the
    // gate WaveIn1BufferReady, the file component, the displays. Built with the window.
    std::unique_ptr<TMMWaveIn> WaveIn1;
    std::unique_ptr<TMMWaveFile> WaveFile1;
    std::unique_ptr<TMMConnector> MMConnector1;
    // The burst detector's transitions, run by DetectSignal, StartTime1 and EndTime1.
    BurstDetector Detector;
    void BuildBurstDetector();
    // The clock of the captured sound, which the level displays and the burst detector read:
    // the window's clock while the input keeps up, behind it while a backlog is handed on.
    std::unique_ptr<SoundClock> SoundTime;
    // When (on SoundTime) the detector's timers last ticked.
    qint64 DetectorTickedAtMs = 0;
    // Before each buffer: when it comes from a backlog, the timers' ticks that the held-up
    // window missed run on the sound's clock up to the moment the buffer was captured.
    void CatchUpWithSound();
    // Hours, minutes and seconds last put on the recorded-time digits.
    struct RecordTime {
        quint16 hours = 0, minutes = 0, seconds = 0;
    } ShownRecordTime;
    void BuildRecordingChain();
    void WaveIn1Start(QObject *Sender);
    void WaveIn1Stop(QObject *Sender);
    void WaveIn1BufferReady(QObject *Sender, const QByteArray &Buffer);
    // The input device failed while running (for instance it was unplugged).
    void WaveIn1Error(const QString &Message);
    // Captured sound was lost (the window was held up for minutes): tells the user and the
    // program's log how much.
    void WaveIn1Lost(qint64 Ms);
    // The input now captures from another input (the one in use was removed): said on
    // standard error and in the recording's log; the recording goes on.
    void WaveIn1Notice(const QString &Message);
    // Record failed after the file was created: the input is closed and the file, which
    // never received sound, removed.
    void AbandonFailedRecording();
    // A failed Record or Monitor Input leaves the window idle, as after a Close.
    void ReturnToIdle();
    // Record on a disk without room for a buffer is refused with the reason (AppError).
    void RefuseRecordingOnFullDisk(const QString &path);
    // The recording closed itself (full disk, failed write): said in a non-modal error box,
    // on standard error and as a notice line in its log.
    void ReportRecordingCutShort(TMMWaveFile::CloseCause cause);
    // The status strip's text: the state ("Recording", "Standby"), then DiskWarning if any.
    void ShowRecordStatus(const QString &state);
    // While recording, when the disk will be full within ten minutes of sound: what the
    // status strip adds. Empty otherwise; refreshed with the free space.
    QString DiskWarning;
    void WaveFile1Close(QObject *Sender);
    // A recording closed during a burst (Close, a full disk, a lost input, the end of an
    // event): the burst's log row is finished at the recording's length.
    void FinishBurstOfClosedRecording();
    // Record's naming (step 7) and its opening and starting of the chain (step 8), shared
    // with the programmed event's start. `programmed`: the mode panel reads
    // "Mode: Programmed" and the log window is left as arming left it.
    void NameNextRecording(bool programmed);
    void OpenAndStartRecording();
    void DrawRecordTime();
    void Diskfree();
    // The level meter's value that the gate and the burst detector compare with the trigger.
    int InputLevel();
    // Pre-roll: while PreRoll is "1", the input keeps up to PreRollLength milliseconds of
    // the sound that the gate left out and the gate writes it ahead of each burst, so that
    // the recording holds the start of every transmission. Both are stored settings ("PreRoll",
    // "PreRoll Length"); off and 500 ms by default. Settings menu "Pre-roll" switches it.
    QString PreRoll = QStringLiteral("0");
    QString PreRollLength = QStringLiteral("500");
    static constexpr int kDefaultPreRollMs = 500;
    static constexpr int kMaxPreRollMs = 10000;
    QAction *PreRoll1 = nullptr;
    void PreRoll1Click(QObject *Sender);
    // PreRoll and PreRollLength to the menu tick and the audio input.
    void ApplyPreRoll();
    // The pre-roll length in milliseconds from PreRollLength: 1..kMaxPreRollMs, the default
    // for a text that is no number.
    int PreRollMs() const;
    // Where in the recording the gate last opened, before its pre-roll (milliseconds).
    qint32 GateOpenedAtMs = 0;
    // With pre-roll on, where the burst's log row starts: where the gate opened with its
    // pre-roll, or, while it is still closed, the end of the recording, where it will open.
    // Nothing with pre-roll off: the row then starts at the recorded time.
    std::optional<qint32> PreRollBurstStartMs() const;

    // ---- Activity log (log/ui/Unit1Log.cpp) ----
    void On1Click(QObject *Sender);
    void Off1Click(QObject *Sender);
    void ShowLog1Click(QObject *Sender);
    void ShowLogClick(QObject *Sender);
    void OpenLogfile1Click(QObject *Sender);
    void OpenLogFileBtnClick(QObject *Sender);
    void StampBtnClick(QObject *Sender);
    // Key: the typed character; set it to QChar() to swallow the key.
    void StampTxtKeyPress(QObject *Sender, QChar &Key);
    void LogWinDblClick(QObject *Sender);
    // Show Log: opens the current log in the text editor (log/ui/Unit1LogJump.cpp).
    void GetLog();
    // The log's burst start and burst end, run by the burst detector's timers. A failed
    // write is shown once: the detector's timers are handed over before the error is
    // raised, so the same event is not tried again on every tick.
    void BurstStart();
    void BurstEnd();
    // The log writers over `Log`. RecreateOverwriteLogfile takes the name the new-file
    // command accepted (ChosenBaseName). All raise AppError when the disk fails.
    void CreateLogFile();
    void RecreateOverwriteLogfile();
    void TransferstartLogDataToFile();
    void TransferendLogDataToFile();
    void TransferDurationLogDataToFile();
    // The jump to log window item n (the double-click's work): false when it showed a
    // message instead of moving the player.
    bool JumpToLogItem(int n);

    // ---- Calls: stepping, one call alone, timeline, labels (log/ui/Unit1LogCalls.cpp) ----
    // Items of the Logging menu, also in the log window's context menu. Next and previous
    // are enabled while a file plays (or is paused).
    QAction *NextCall1 = nullptr, *PreviousCall1 = nullptr, *PlayCallOnly1 = nullptr,
            *Timeline1 = nullptr, *ExportLabels1 = nullptr;
    QMenu *LogWinMenu = nullptr;  // the log window's context menu
    TTimelineForm *TimelineForm = nullptr;  // the activity timeline, made when first opened
    void NextCall1Click(QObject *Sender);
    void PreviousCall1Click(QObject *Sender);
    void PlayCallOnly1Click(QObject *Sender);
    void Timeline1Click(QObject *Sender);
    void ExportLabels1Click(QObject *Sender);
    // Export Calls: each call of the Playback area's recording into a WAV file of its own in
    // a folder the user picks, with the index calls.csv (log/ui/Unit1LogExport.cpp).
    QAction *ExportCalls1 = nullptr;
    void ExportCalls1Click(QObject *Sender);
    // Enter on a log window row does what a double-click does.
    void LogWinKeyPress(QObject *Sender, int Key);
    void EnableCallStepping(bool on);
    // The calls of the log window's items.
    QVector<LogCall> LogWinCalls() const;
    // What LogWinCalls() read from the items, until they change.
    mutable QVector<LogCall> LogWinCallsCache;
    mutable bool LogWinCallsKnown = false;
    // Where the calls start (what F3 and Shift+F3 step through), kept as LogWinCalls() is;
    // and the call of one item, read from its row.
    QVector<CallStart> LogWinCallStarts() const;
    mutable QVector<CallStart> LogWinCallStartsCache;
    mutable bool LogWinCallStartsKnown = false;
    LogCall LogWinCallOf(int item) const;
    // The timeline follows the log window (its rows and its selection) while it is open.
    void RefreshTimeline();
    void BuildCallCommands();

    // ---- Playback (playback/ui/Unit1Playback.cpp) ----
    void Openwavfile1Click(QObject *Sender);
    void btnfileClick(QObject *Sender);
    void btnPlayClick(QObject *Sender);
    void BtnPauseClick(QObject *Sender);
    void BtnStopClick(QObject *Sender);
    void btnForwMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void btnForwMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void BtnBackMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void BtnBackMouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PlaySliderChange(QObject *Sender);
    void PlaySliderTrack(QObject *Sender);
    void PlaySliderTrackEnd(QObject *Sender);
    void TimerTimer(QObject *Sender);
    void SeekTimerTimer(QObject *Sender);
    void VolAdjustChange(QObject *Sender);
    void Timer5Timer(QObject *Sender);
    void EditRecFilename2MouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void EditPlayFilenameMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    // The player of the playback area, over Seams.playbackDevice. A finished recording is
    // loaded with WavePlayer->SetFileName(path); FileName() is then the expanded path and
    // LengthMs() the length in milliseconds.
    std::unique_ptr<TMMWavePlayer> WavePlayer;
    // The played sound to the needle meter and the oscilloscope.
    std::unique_ptr<TMMPlayConnector> MMConnector2;
    PlayShownTime PlayShown;  // PlayShownHours, PlayShownMinutes, PlayShownSeconds
    SeekDirection SeekTimerTag = SeekDirection::Forward;  // SeekTimer's tag: 0 forward, 1 back
    void WavePlayerStart(QObject *Sender);
    void WavePlayerStop(QObject *Sender);
    void WavePlayerRestart(QObject *Sender);
    void WavePlayerData(QObject *Sender);
    void DrawTime();
    // The output volume component over Seams.mixer; default interval, no bars: Timer5
    // couples it with VolAdjust.
    std::unique_ptr<TVolumeControl> VolCtrl;
    void BuildVolume();

    // ---- Automation (automation/ui/Unit1Automation.cpp) ----
    void StartCheckClick(QObject *Sender);
    void StopBtn2Click(QObject *Sender);
    void ProgramStartTimerTimer(QObject *Sender);
    void ProgramEndTimerTimer(QObject *Sender);
    void RecordonStartup1Click(QObject *Sender);
    void CreatenewFileeveryHour1Click(QObject *Sender);
    void OnHourTimer(QObject *Sender);
    void OnHour2Timer(QObject *Sender);
    // Record with StartCheck ticked: arms the event when its pickers allow it, else says why
    // in a message box and arms nothing.
    void ArmProgrammedEvent();
    // The window's state while an event is armed, set again on every start check.
    void LockForProgrammedEvent();
    // The event's start: Record's steps with the event's differences.
    void StartProgrammedRecording();
    // Where the hourly rule counts from for the file being recorded: when Record or the hourly
    // change opened it, or when the hourly switch was turned on, if later.
    QDateTime HourlyCountsFrom;
    // The hourly file change at `now`: the file ends and the next, named for the hour's first
    // second, begins between two buffers while the input keeps running; the gate's state, a
    // programmed event and a burst in progress go on in the new file (the burst's row is
    // finished in the old log at the old file's end and begun again at 0 in the new one).
    void ChangeHourlyFile(const QDateTime &now);

    // ---- Formats (formats/ui/Unit1Formats.cpp) ----
    void Open1Click(QObject *Sender);
    void NewBtnClick(QObject *Sender);
    void RecordFormatDblClick(QObject *Sender);
    void SpeedButton3Click(QObject *Sender);
    // The conversion command: the file of the playback window into a new file in a chosen
    // format, shown in the conversion window, then in the playback window. Offered by the
    // File menu's item ConvertFile1, which is available whenever SpeedButton3 is.
    QAction *ConvertFile1 = nullptr;
    void ConvertFile1Click(QObject *Sender);
    void convert();
    // The playback window's information and controls for the file just converted (no log
    // is looked for).
    void ShowConvertedFile(const QString &path);
    // Loads a file into the player and shows its size and length, enabling the playback
    // controls as far as it holds audio (the part shared by opening and converting a file).
    void LoadPlayFile(const QString &path);
    void ShowRecordFormat();
    // The path the new-file command last accepted, exactly as its save dialog returned it;
    // Record with a chosen name takes the log's path from it.
    QString ChosenBaseName;
    // Record with a chosen name: the audio input takes the format kept from the last format
    // choice (ChooserFormat).
    void ApplyChooserFormatToInput();
    // The codec manager (names, descriptions and the recordable formats) and the format
    // kept from the last choice, which Record with a chosen name applies to the input again.
    std::unique_ptr<CodecManager> MMACM1;
    std::optional<WaveFormat> ChooserFormat;  // none until the first choice is offered
    // Writes the recording format text into RecordFormat; UpdateFormatString the same, or
    // "Unknown Format" when the input has no format.
    void UpdateFormatString();
    // The recording format back to PCM, 8000 Hz, 8 bits, mono (also Restore Defaults).
    void Restoretopcm();
    // The playback format text of the player's file into PlayFormat; keeps ChannelWord.
    void ShowPlayFormat();
    // Builds the codec manager and the input's encoding stage (after the recording chain).
    void BuildFormatStage();

    // ---- Prefix lists (prefix/ui/Unit1Prefix.cpp) ----
    void AmateurList1Click(QObject *Sender);
    void edithamClick(QObject *Sender);
    void MyList2Click(QObject *Sender);
    void editmylistClick(QObject *Sender);
    void SearchClick(QObject *Sender);
    void SearchTypeClick(QObject *Sender);
    void SearchTypeKeyUp(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void SearchBoxKeyPress(QObject *Sender, QChar &Key);
    void PrefixSizeCheckTimer(QObject *Sender);
    void MyListSizeCheckTimer(QObject *Sender);
    // Reports changes of the lists and of their folder; Timer5, which carries the size
    // checks, sleeps until one comes (see AdoptTimers).
    std::unique_ptr<ListFilesWatch> ListsWatch;
    void BuildListsWatch();
    void CreatePrefixFileToLoad();
    void CreateAirPrefixFileToLoad();
    // Searches one table for the text of SearchBox: ShowSearchResult or ReportNoMatch.
    void SearchList(const PrefixEntries &Table);
    void ShowSearchResult(const PrefixEntries &Table, int Entry);
    void ReportNoMatch();
    // After a search that ran: the focus to the Search button.
    void SearchDone();
    // Opens a list in the text editor, or says which program is missing.
    void OpenList(const QString &path);

    // ---- Desktop (desktop/ui/Unit1Desktop.cpp) ----
    void Recording1Click(QObject *Sender);
    void SpeedButton2Click(QObject *Sender);
    void Playback1Click(QObject *Sender);
    void SpeedButton1Click(QObject *Sender);
    void PlaybackFile1Click(QObject *Sender);
    void SpeedButton4Click(QObject *Sender);
    void Help1Click(QObject *Sender);
    void Upgrade1Click(QObject *Sender);
    void VisitSentrelWebsite1Click(QObject *Sender);
    void About2Click(QObject *Sender);
    // The desktop programs and the web site from the settings store, with the addresses and
    // the hints that name those programs. Run once while the window is built.
    DesktopSettings Desktop;
    void ApplyDesktopSettings();
    // The update check's busy indication, shown while the download runs; null otherwise.
    QProgressDialog *UpdateProgress = nullptr;

    // Runs a piece of handler code through the standard error box.
    template <class F>
    void Guarded(F &&f) { RunGuarded(Seams.dialogs, std::forward<F>(f)); }

Q_SIGNALS:
    // Both exit paths end with this: the program's event loop is to end. main() connects it.
    void endApplication();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    void BuildMenu();
    void BuildTimers();
    void BindHandlers();
    void AdoptTimers();
    void BuildPlayer();  // playback/ui/Unit1Playback.cpp
    void SetStartupFocus();
    template <class Control, class Signal>
    void bind(Control *sender, Signal signal, void (TForm1::*handler)(QObject *));
    void bindTimer(BeatTimer *timer, void (TForm1::*handler)(QObject *));
    // The window's parts of the timers' rules (app/WindowTimerTable.h).
    std::function<bool()> SampleTextsCurrent();
    std::function<QDateTime()> DetectorLevelChange();
    std::function<QDateTime()> LoggedLevelChange();
    std::function<bool()> VolumeAndListsCurrent();
    std::function<bool()> MetersUnseenOrSettled();
    bool MixerTellsVolume = false;  // the mixer has a volumeChanged() signal, which wakes Timer5
    void bindAction(QAction *action, void (TForm1::*handler)(QObject *));
};
