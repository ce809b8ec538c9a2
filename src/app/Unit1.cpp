// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's construction: controls at their places, the menu, the timers and the
// binding of every handler. The handlers themselves are in the ui/ folders.
#include "app/Unit1.h"

#include "app/Glyphs.h"
#include "app/SignalNudge.h"
#include "formats/CodecManager.h"
#include "platform/MixerBackend.h"
#include "platform/PlaybackDevice.h"
#include "platform/TimerGranularity.h"
#include "playback/WavePlayer.h"
#include "playback/ui/MMConnector2.h"
#include "playback/ui/Volumes.h"
#include "shell/AppSettings.h"
#include "widgets/DisplayColours.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMOscope.h"
#include "widgets/TMMSlider.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <algorithm>

namespace {

const QString kArial = QStringLiteral("Arial");

// A palette is a value, so the changed copy has to be handed back with setPalette. setColor
// without a colour group sets the active, inactive and disabled groups alike, so the text keeps
// its colour when the window loses focus or the label is disabled.
void setTextColour(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

}  // namespace

// The steps run in order of need: the window, menu and timers make the objects, and BindHandlers
// then connects them through the member pointers. The recording chain, the player and the volume
// come after the binding, which is why the timer rules made there look those objects up at each
// call and test them for null.
TForm1::TForm1(const TForm1Seams &seams, QWidget *parent)
    : QMainWindow(parent), Seams(seams), Settings(seams.settingsPath) {
    // Every seam is required (Seams.h): one left empty is a wiring mistake, found here
    // rather than at its first use.
    if (!Seams.complete())
        qFatal("TForm1 built without the seams: %s", qPrintable(Seams.missing().join(QStringLiteral(", "))));
    // Past the check above, the Seams pointers are used without a test of their own, as
    // BuildTimers does when it dereferences Seams.clock. qFatal does not return by default, so a
    // window with a null seam gets no further than that line.
    BuildWindow();
    BuildMenu();
    BuildTimers();
    BindHandlers();
    BuildRecordingChain();
    BuildFormatStage();  // formats: encoding stage of the input
    BuildPlayer();
    BuildCallCommands();
    BuildSettingsMenus();
    ApplyDesktopSettings();
    BuildVolume();
    // FormCreate runs once the controls, timers and bindings exist. An error inside it is stopped
    // by Guarded, so construction still goes on to SetStartupFocus, which has to come last because
    // it reads whether ReadyBtn is enabled by then.
    Guarded([this] { FormCreate(this); });
    SetStartupFocus();
}

// Objects made with a parent, such as the controls and the heartbeat, need no delete here: the
// base class destructors delete them as children. That happens after the data members of TForm1
// itself are gone, so a child's destructor must not lead back into those members.
TForm1::~TForm1() = default;

void TForm1::SetStartupFocus() {
    // The window's first control is Exit, where a Space pressed right after start-up would
    // end the program. Focus starts on Record; while a recording begun at start-up keeps
    // Record disabled, on the trigger slider, where a Space does nothing (Close and Pause,
    // the next buttons in line, would end or halt that recording).
    if (ReadyBtn->isEnabled())
        ReadyBtn->setFocus(Qt::OtherFocusReason);
    else
        trackbar1->setFocus(Qt::OtherFocusReason);
}

// Every control gets a fixed pixel position, and the controls on the client area are siblings,
// even those drawn inside a group box or on a black panel. Qt paints later siblings over earlier
// ones, so groups and panels are made before what lies on them; moving a panel's creation down
// would hide its labels and digits.
void TForm1::BuildWindow() {
    setWindowTitle(QStringLiteral("Sentrel by ") + AppSettings::AuthorCredit);
    // CustomizeWindowHint turns off the default title bar decorations, so each wanted one is
    // named. No maximize button is asked for, which fits a window whose size is fixed below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Set on the window before any child is made, so it is the font a child inherits unless it
    // gets its own. StatusBar1 is given this same font explicitly near the end of the method.
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));

    ClientArea = new QWidget(this);
    ClientArea->setFixedSize(634, 403);
    setCentralWidget(ClientArea);
    // The main window's layout keeps the window at its size hint, which is the 634 by 403 client
    // area plus the menu bar. The user therefore cannot resize it, and the menu bar added later in
    // BuildMenu takes nothing from the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QWidget *const c = ClientArea;
    const QFont arial = UiFont(kArial, 11);
    const QFont arialBold = UiFont(kArial, 11, true);

    auto place = [](QWidget *w, int x, int y, int width, int height, const QString &hint = {}) {
        w->setGeometry(x, y, width, height);
        if (!hint.isEmpty())
            w->setToolTip(hint);
    };
    // A label that sizes itself to its text, as designed labels do.
    auto label = [&](const QString &text, int x, int y, const QString &hint, bool display) {
        auto *l = new QLabel(text, c);
        l->setFont(arial);
        if (display)
            setTextColour(l, kLime);
        // The size is measured once, after the font is set, as the font decides the width. The
        // label is in no layout, so a longer text set later is cut off unless the code that sets
        // it calls adjustSize again.
        l->adjustSize();
        l->move(x, y);
        if (!hint.isEmpty())
            l->setToolTip(hint);
        return l;
    };
    // The box draws only a frame and a title: the controls that appear inside it have the client
    // area as their parent. Hiding, moving or disabling the group therefore leaves them as they
    // are.
    auto group = [&](const QString &title, int x, int y, int width, int height) {
        auto *g = new QGroupBox(title, c);
        g->setFont(arial);
        g->setGeometry(x, y, width, height);
        return g;
    };
    auto blackPanel = [&](int x, int y, int width, int height, bool lowered) {
        auto *f = new QFrame(c);
        SetDisplayColours(f);
        if (lowered)
            f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        f->setGeometry(x, y, width, height);
        return f;
    };
    // The lambda reads ToolbarPanel when it is called, so the panel must exist before the first
    // speed button is made. The x and y here count from the panel's corner, not from the client
    // area's.
    auto speedButton = [&](int x, GlyphKind glyph, const QString &hint) {
        auto *b = new QToolButton(ToolbarPanel);
        b->setAutoRaise(true);
        b->setIcon(Glyph(glyph));
        b->setGeometry(x, 2, 25, 23);
        b->setToolTip(hint);
        // A click on a toolbar button leaves the keyboard focus where it was, for example in
        // StampTxt. It also keeps these buttons out of the Tab order, which is why the list near
        // the end of this method leaves them out.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto button = [&](const QString &text, GlyphKind glyph, int x, int y, int width, int height,
                      const QString &hint) {
        auto *b = new QPushButton(Glyph(glyph), text, c);
        b->setFont(arial);
        place(b, x, y, width, height, hint);
        return b;
    };
    auto displayEdit = [&](int x, int y, int width, int height, bool bold, const QString &hint) {
        auto *e = new QLineEdit(c);
        e->setFont(bold ? arialBold : arial);
        SetDisplayColours(e);
        place(e, x, y, width, height, hint);
        return e;
    };
    // The digits are all 13 by 20 pixels; only the position, the highest value and the colon form
    // differ. A colon is a digit widget too, so it follows the same placing and overlap rules as
    // its neighbours.
    auto digit = [&](int x, int y, int maxValue, bool colon, const QString &hint) {
        auto *d = new TMMLEDDigit(c);
        d->setMaxValue(maxValue);
        d->setColon(colon);
        place(d, x, y, 13, 20, hint);
        return d;
    };

    // Toolbar strip.
    ToolbarPanel = new QFrame(c);
    ToolbarPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ToolbarPanel->setGeometry(0, 0, 633, 26);
    auto *underscore = new QLabel(QStringLiteral("_"), ToolbarPanel);
    setTextColour(underscore, QColor(192, 192, 192));
    underscore->adjustSize();
    underscore->move((633 - underscore->width()) / 2, (26 - underscore->height()) / 2);
    OpenLogFileBtn = speedButton(0, GlyphKind::OpenLog, QStringLiteral("Open a specific logfile"));
    ShowLog = speedButton(24, GlyphKind::ShowLog, QStringLiteral("Show Log"));
    SpeedButton2 = speedButton(48, GlyphKind::RecordSettings, QStringLiteral("Record settings"));
    SpeedButton1 = speedButton(72, GlyphKind::PlaybackSettings, QStringLiteral("Playback settings"));
    SpeedButton4 = speedButton(96, GlyphKind::SoundEditor,
                               QStringLiteral("Edit file in playback window using sound recorder"));
    editham = speedButton(120, GlyphKind::EditList, QStringLiteral("Edit Amateur Prefix List in Notepad"));
    editmylist = speedButton(144, GlyphKind::EditList, QStringLiteral("Edit My List in Notepad"));
    SpeedButton3 = speedButton(504, GlyphKind::Convert,
                               QStringLiteral("Convert audio file in Playback window to a different audio format"));
    // These three start disabled, and so do the menu items PlaybackFile1 and ShowLog1 in
    // BuildMenu. ShowLog and ShowLog1 both read "Show Log", so code that enables or disables one
    // has to do the same to the other to keep them in step.
    ShowLog->setEnabled(false);
    SpeedButton4->setEnabled(false);
    SpeedButton3->setEnabled(false);
    BitBtn1 = new QPushButton(Glyph(GlyphKind::Exit), QStringLiteral("Exit"), ToolbarPanel);
    BitBtn1->setFont(arial);
    BitBtn1->setLayoutDirection(Qt::RightToLeft);  // glyph to the right of the text
    place(BitBtn1, 496, 2, 137, 24, QStringLiteral("Exit the program"));

    // "Recording" group.
    GroupBox4 = group(QStringLiteral("Recording"), 0, 24, 634, 233);
    Panel1 = blackPanel(392, 40, 237, 58, false);
    Panel2 = blackPanel(80, 100, 550, 49, true);

    trackbar1 = new TMMSlider(Qt::Vertical, c);
    trackbar1->setMinValue(1);
    trackbar1->setMaxValue(100);
    // The position is set before BindHandlers connects the slider, so trackbar1Change does not run
    // for it. The label levelnum below is given the matching "10" by hand; change both together.
    trackbar1->setPosition(10);
    trackbar1->setThumbSize(QSize(27, 8));
    place(trackbar1, 8, 40, 31, 191);
    MMLevel1 = new TMMLevel(c);
    MMLevel1->setBarColor(kLime);
    MMLevel1->setInactiveColor(Qt::black);
    place(MMLevel1, 40, 40, 33, 191, QStringLiteral("Input level indicator"));
    levelnum = new QLabel(QStringLiteral("10"), c);
    levelnum->setFont(arialBold);
    levelnum->adjustSize();
    levelnum->move(16, 234);
    levelnum->setToolTip(QStringLiteral("This is the trigger level value"));
    EditDecay = displayEdit(40, 232, 17, 18, false,
                            QStringLiteral("This is the rate at which the peak signal falls, the default is '1'"));
    EditDecay->setText(QStringLiteral("1"));
    // Read-only stops typing but not setText, so the value can still be changed from code. The
    // user's way to change it is SpinButton1 beside it, whose up and down clicks have handlers of
    // their own.
    EditDecay->setReadOnly(true);
    EditDecay->setValidator(new UpperCaseValidator(EditDecay));
    EditDecay->setTextMargins(0, 0, 0, 0);
    SpinButton1 = new TSpinButton(c);
    place(SpinButton1, 55, 232, 18, 18,
          QStringLiteral("Controls the rate at which the peak signal falls, the default is '1'"));

    MMMeter1 = new TMMMeter(c);
    MMMeter1->setCaption(QStringLiteral("dB Signal"));
    MMMeter1->setScaleColor(kLime);
    MMMeter1->setNeedleWidth(2);
    MMMeter1->setSensitivity(-60);
    place(MMMeter1, 80, 40, 117, 59, QStringLiteral("Input / Playback Signal level"));
    MMOscope1 = new TMMOscope(c);
    MMOscope1->setForegroundColor(kLime);
    place(MMOscope1, 198, 40, 192, 59);

    // Programmed event box.
    GroupBox2 = new QGroupBox(QStringLiteral("       Programmed  Event "), c);
    GroupBox2->setFont(arial);
    SetDisplayColours(GroupBox2);
    GroupBox2->setGeometry(397, 40, 227, 56);
    // The tick box sits on the title line of GroupBox2, in the gap made by the spaces that open
    // the title: it starts at x 408, 11 pixels in from the box's left edge at 397. Moving the box
    // or changing those spaces means moving the tick box as well.
    StartCheck = new QCheckBox(c);
    {
        // A white box with a black tick on the black panel, in a light and a dark colour
        // scheme alike.
        QPalette p = StartCheck->palette();
        // Only the active and inactive groups are overridden. The disabled group keeps the colours
        // of the style, so a disabled tick box still looks disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Base, Qt::white);
            p.setColor(group, QPalette::Text, Qt::black);
            p.setColor(group, QPalette::Window, Qt::black);
        }
        StartCheck->setPalette(p);
    }
    place(StartCheck, 408, 40, 17, 12, QStringLiteral("Tick this box to allow the setup of a programmed event"));
    StartLabel = label(QStringLiteral("Start:"), 413, 58, QStringLiteral("Time and Date the event should start recording"), true);
    FinishLabel = label(QStringLiteral("Finish:"), 413, 74, QStringLiteral("Time and Date the event should finish recording"), true);
    ProgramStartTime = new TDateTimePicker(TDateTimePicker::Time, c);
    place(ProgramStartTime, 448, 54, 85, 19, QStringLiteral("Event start time"));
    ProgramEndTime = new TDateTimePicker(TDateTimePicker::Time, c);
    place(ProgramEndTime, 448, 71, 85, 19, QStringLiteral("Event finish time"));
    ProgramStartDate = new TDateTimePicker(TDateTimePicker::Date, c);
    place(ProgramStartDate, 536, 53, 80, 19, QStringLiteral("Event start date"));
    ProgramEndDate = new TDateTimePicker(TDateTimePicker::Date, c);
    place(ProgramEndDate, 536, 71, 80, 19, QStringLiteral("Event finish date"));
    // The four pickers start disabled to agree with StartCheck, which starts unticked. They are
    // siblings of GroupBox2 and not its children, so each has to be enabled or disabled by itself.
    for (TDateTimePicker *p : {ProgramStartTime, ProgramEndTime, ProgramStartDate, ProgramEndDate}) {
        p->setFont(arial);
        p->setEnabled(false);
    }

    // Recording display.
    RecDateCaption = label(QStringLiteral("Date:"), 93, 103, QStringLiteral("Date recorded"), true);
    RecordDateLbl = label(QStringLiteral("20 Nov 2002"), 125, 103, QStringLiteral("Date recorded"), true);
    RecTimeCaption = label(QStringLiteral("Time:"), 205, 103, QStringLiteral("This is the actual time"), true);
    TimeRecordedLbl = label(QStringLiteral("00:00:00"), 237, 103, QStringLiteral("This is the actual time"), true);
    ElapsedCaption = label(QStringLiteral("Elapsed:"), 325, 103,
                           QStringLiteral("Time passed since recording was activated"), true);
    ElapsedLbl = label(QStringLiteral("0:00.000"), 373, 103,
                       QStringLiteral("Time passed since recording was activated"), true);
    FreeSpaceLbl = label(QStringLiteral("Free Space: 0 MB"), 469, 103,
                         QStringLiteral("Disk free space on current partition of Hard Disk"), true);
    RecordFormat = new TClickLabel(QStringLiteral("Format Unknown"), c);
    RecordFormat->setFont(arial);
    setTextColour(RecordFormat, kLime);
    RecordFormat->adjustSize();
    RecordFormat->move(205, 126);
    RecordFormat->setToolTip(QStringLiteral("Recorded audio file format, to restore default double click"));
    RecSizeCaption = label(QStringLiteral("File size:"), 469, 127, QStringLiteral("Recorded file size"), true);
    FileBytesLbl = label(QStringLiteral("0 KB"), 517, 127, QStringLiteral("Recorded file size"), true);
    const QString recHours = QStringLiteral("Hours of Actual recorded time");
    const QString recMinutes = QStringLiteral("Minutes of Actual recorded time");
    const QString recColon = QStringLiteral("Actual recorded time");
    // In each pair the name ending in 2 is the tens digit. With tens up to 5 and units up to 9, a
    // minutes or seconds pair shows at most 59, while an hours pair reaches 99.
    rrhh2 = digit(91, 123, 9, false, recHours);
    rrhh = digit(105, 123, 9, false, recHours);
    // Being 13 pixels wide, rrhh covers x 105 to 117, and this colon starts at 115, so the two
    // share 3 pixels. Made later, the colon would paint over the digit; the stackUnder calls
    // further down reverse that.
    MMLEDDigit1 = digit(115, 123, 9, true, recColon);
    rrmm2 = digit(125, 123, 5, false, recMinutes);
    rrmm = digit(137, 123, 9, false, recMinutes);
    MMLEDDigit4 = digit(149, 123, 9, true, recColon);
    rrss2 = digit(160, 123, 5, false, QStringLiteral("Seconds of Actual recorded time"));
    rrss = digit(172, 123, 9, false, QStringLiteral("Seconds Actual recorded time"));

    Shape1 = new QFrame(c);
    // A plain child widget shows what lies behind it. Without this flag the Window colour set
    // below would not be painted, and the status bar behind StatusLbl would have no colour.
    Shape1->setAutoFillBackground(true);
    {
        QPalette p = Shape1->palette();
        p.setColor(QPalette::Window, QColor(0, 128, 0));
        Shape1->setPalette(p);
    }
    place(Shape1, 80, 148, 548, 23, QStringLiteral("Record status"));
    // This label lies over Shape1 with the same left edge and width, 4 pixels lower, and paints no
    // background, so the coloured strip shows through. Its width is fixed and the text centred, so
    // a new status text needs no adjustSize, unlike the labels made by the helper above.
    StatusLbl = new QLabel(QStringLiteral("Standby"), c);
    StatusLbl->setFont(arialBold);
    setTextColour(StatusLbl, Qt::black);
    StatusLbl->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(StatusLbl, 80, 152, 548, 15, QStringLiteral("Record status"));

    NewBtn = button({}, GlyphKind::NewFile, 80, 173, 25, 20,
                    QStringLiteral("Start a new file with a different filename and audio format"));
    EditRecFilename2 = displayEdit(104, 173, 525, 20, true, QStringLiteral("Record file path"));
    EditRecFilename2->setReadOnly(true);
    ReadyBtn = button(QStringLiteral("Record"), GlyphKind::Record, 80, 194, 145, 26, QStringLiteral("Start Recording"));
    StartInput = button(QStringLiteral("Monitor Input"), GlyphKind::Monitor, 224, 194, 137, 26,
                        QStringLiteral("Toggle input on/off"));
    PauseBtn = button(QStringLiteral("Pause"), GlyphKind::Pause, 360, 194, 137, 26,
                      QStringLiteral("Pause and Resume Recording"));
    StopBtn = button(QStringLiteral("&Close"), GlyphKind::Close, 496, 194, 133, 26, QStringLiteral("Close off the file"));
    // StopBtn2 takes the place of StopBtn, at the same position and one pixel narrower. It is made
    // later and so covers StopBtn when shown; code that swaps them has to show one and hide the
    // other.
    StopBtn2 = button(QStringLiteral("&Close"), GlyphKind::Close, 496, 194, 132, 26,
                      QStringLiteral("Terminate the program event and close off the file"));
    StopBtn2->hide();
    StampBtn = button(QStringLiteral("Stamp Log"), GlyphKind::Stamp, 80, 224, 105, 24,
                      QStringLiteral("Stamp text to the log file"));
    StampTxt = displayEdit(184, 225, 209, 22, false, QStringLiteral("Enter text here to stamp to the log file"));
    Search = button(QStringLiteral("Search"), GlyphKind::Search, 400, 225, 97, 24,
                    QStringLiteral("Click here to start a prefix search"));
    SearchType = new QComboBox(c);
    // This must come before the calls on completer() and lineEdit() further down: a combo box that
    // is not editable has neither, and both return null.
    SearchType->setEditable(true);
    SearchType->addItems({QStringLiteral("Amateur"), QStringLiteral("My List")});
    SearchType->setCurrentIndex(0);
    SearchType->setEditText(QStringLiteral("Amateur"));
    // Text typed into the box and confirmed with Return is not added to the list, so the choices
    // stay the two given here.
    SearchType->setInsertPolicy(QComboBox::NoInsert);
    SearchType->completer()->setCompletionMode(QCompleter::PopupCompletion);  // list opens on typing
    SearchType->setFont(arial);
    SetDisplayColours(SearchType);
    place(SearchType, 496, 226, 73, 22, QStringLiteral("Select a Prefix search type"));
    SearchBox = displayEdit(568, 226, 57, 22, false, QStringLiteral("Enter a prefix to search here"));
    SearchBox->setValidator(new UpperCaseValidator(SearchBox));

    // "Playback" group.
    GroupBox3 = group(QStringLiteral("Playback"), 0, 256, 360, 131);
    Panel3 = blackPanel(8, 272, 348, 49, true);
    PlayDateCaption = label(QStringLiteral("Date:"), 21, 275, QStringLiteral("Date the audio file was recorded"), true);
    PlayDateLbl = label(QStringLiteral("20 Nov 2002"), 53, 275,
                        QStringLiteral("Date the audio file was recorded (or modified)"), true);
    PlayTimeCaption = label(QStringLiteral("Time:"), 125, 275, QStringLiteral("Time the audio file was recorded"), true);
    RecordTimelbl = label(QStringLiteral("00:00:00"), 157, 275, QStringLiteral("Time the audio file was recorded"), true);
    PlaySizeCaption = label(QStringLiteral("File size:"), 213, 275, QStringLiteral("Audio file size"), true);
    PlaySizeLbl = label(QStringLiteral("0 KB"), 261, 275, QStringLiteral("Audio file size"), true);
    PlayFormat = label(QStringLiteral("Format Unknown"), 125, 290, QStringLiteral("Audio file format"), true);
    LengthCaption = label(QStringLiteral(" Length:"), 123, 304, QStringLiteral("Length of audio file"), true);
    FileLength = label(QStringLiteral("00:00:00"), 168, 304, QStringLiteral("Length of audio file"), true);
    const QString playHours = QStringLiteral("Hours of Playback time");
    const QString playMinutes = QStringLiteral("Minutes of Playback time");
    const QString playSeconds = QStringLiteral("Seconds of Playback time");
    hh2 = digit(17, 295, 9, false, playHours);
    hh = digit(31, 295, 9, false, playHours);
    MMLEDDigit5 = digit(43, 295, 9, true, QStringLiteral("Actual recorded time"));
    mm2 = digit(53, 295, 5, false, playMinutes);
    mm = digit(65, 295, 9, false, playMinutes);
    Colon1 = digit(77, 295, 9, true, QStringLiteral("Playback time"));
    ss2 = digit(88, 295, 5, false, playSeconds);
    ss = digit(100, 295, 9, false, playSeconds);
    // A colon is designed over the edge of the digit before it and paints a black ground:
    // it goes under that digit so that it hides none of its segments.
    MMLEDDigit1->stackUnder(rrhh);
    MMLEDDigit4->stackUnder(rrmm);
    MMLEDDigit5->stackUnder(hh);
    Colon1->stackUnder(mm);
    // The six pairs are hours, minutes and seconds of the recording and the playback display, each
    // units digit linked to its own tens digit. No link is made from one pair to the next, so
    // nothing here carries seconds into minutes or minutes into hours.
    for (auto [units, tens] : {std::pair{rrhh, rrhh2}, {rrmm, rrmm2}, {rrss, rrss2}, {hh, hh2}, {mm, mm2}, {ss, ss2}}) {
        units->setCascadeValues(true);
        units->setConnect(tens);
    }
    VolAdjust = new TMMSlider(Qt::Vertical, c);
    VolAdjust->setMinValue(0);
    VolAdjust->setMaxValue(255);
    VolAdjust->setPosition(10);
    VolAdjust->setGrooveWidth(2);
    VolAdjust->setThumbSize(QSize(22, 6));
    // The slider stands on the black Panel3, which spans x 8 to 356. Filling its own background
    // first keeps the panel from showing through around the groove and thumb.
    VolAdjust->setAutoFillBackground(true);
    place(VolAdjust, 328, 272, 27, 49, QStringLiteral("Adjusts the Wave Volume Output"));

    btnfile = button({}, GlyphKind::OpenFile, 7, 320, 25, 20, QStringLiteral("Open audio file to playback"));
    EditPlayFilename = displayEdit(32, 321, 323, 20, true, QStringLiteral("Playback file path"));
    EditPlayFilename->setReadOnly(true);
    PlaySlider = new TMMSlider(Qt::Horizontal, c);
    PlaySlider->setThumbSize(QSize(7, 15));
    PlaySlider->setEnabled(false);
    place(PlaySlider, 8, 340, 347, 17, QStringLiteral("Current play position"));
    btnback = button({}, GlyphKind::Rewind, 8, 357, 33, 26, QStringLiteral("Rewind audio "));
    btnplay = button(QStringLiteral("Play"), GlyphKind::Play, 40, 357, 97, 26,
                     QStringLiteral("Plays the currently selected audio file"));
    btnforw = button({}, GlyphKind::Forward, 136, 357, 33, 26, QStringLiteral("Fast forward audio"));
    BtnPause = button(QStringLiteral("Pause"), GlyphKind::Pause, 168, 357, 97, 26,
                      QStringLiteral("Pause and resumes audio file"));
    BtnStop = button(QStringLiteral("Stop"), GlyphKind::Stop, 264, 357, 92, 26, QStringLiteral("Stop the audio file"));

    // "Logging" group.
    GroupBox1 = group(QStringLiteral("Logging"), 360, 256, 274, 131);
    // The model has five columns and no rows, as it only feeds the titles to the header. setModel
    // does not take ownership, so the window is made the parent and deletes it.
    auto *headings = new QStandardItemModel(0, 5, this);
    const QStringList titles{QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Start"),
                             QStringLiteral("Finish"), QStringLiteral("Duration")};
    for (int i = 0; i < 5; ++i) {
        headings->setHeaderData(i, Qt::Horizontal, titles[i]);
        // The alignment goes into the model as an int, because the role is read back from a
        // QVariant. The first four titles are centred and the last, Duration, starts at the left
        // of its wider column.
        headings->setHeaderData(i, Qt::Horizontal,
                                int(i == 4 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter),
                                Qt::TextAlignmentRole);
    }
    HeaderControl1 = new QHeaderView(Qt::Horizontal, c);
    HeaderControl1->setModel(headings);
    HeaderControl1->setFont(arial);
    HeaderControl1->setSectionsMovable(false);
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setSectionResizeMode(QHeaderView::Fixed);
    HeaderControl1->setStretchLastSection(false);
    HeaderControl1->setMinimumSectionSize(10);
    // The header is not connected to LogWin, so these widths have to match the row texts by hand.
    // They add up to 52 + 42 + 49 + 49 + 78 = 270, the width given to LogWin below; a change to
    // one column should be balanced in another.
    const int widths[] = {52, 42, 49, 49, 78};
    for (int i = 0; i < 5; ++i)
        HeaderControl1->resizeSection(i, widths[i]);
    place(HeaderControl1, 363, 271, 269, 17, QStringLiteral("Log file headings"));
    LogWin = new LogListView(c);
    LogWin->setFrameShape(QFrame::NoFrame);
    LogWin->setFont(UiFont(kArial, 9));
    SetDisplayColours(LogWin);
    LogWin->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list measures one row and takes its height for every other, which keeps a long log quick
    // to lay out. This holds only while the delegate gives each row the same height. The view does
    // not own the delegate either, hence LogWin as its parent.
    LogWin->setUniformItemSizes(true);
    LogWin->setItemDelegate(new FixedRowDelegate(12, LogWin));
    place(LogWin, 362, 288, 270, 98, QStringLiteral("Double click on a log event to Play"));

    // Status bar.
    StatusBar1 = new TStatusBar({0, 110, 75, 150, 120, 50}, c);
    StatusBar1->setFont(font());
    place(StatusBar1, 0, 384, 634, 19, QStringLiteral("Status bar"));
    // Panels count from 0, and panel 0 was made with width 0, so the visible texts begin at panel
    // 1. The indexes here have to follow the list of widths passed to the constructor.
    StatusBar1->setPanelText(1, QStringLiteral("Mode: OTR"));
    StatusBar1->setPanelText(2, QStringLiteral("Logging: On"));
    StatusBar1->setPanelText(3, QStringLiteral("Record On Startup: Disabled"));
    StatusBar1->setPanelText(4, QStringLiteral("File On Hour: Disabled"));
    StatusBar1->setPanelText(5, QStringLiteral("Sentrel v") + AppSettings::ProgramVersion);

    // The convert button lies under the Exit button, where it was designed.
    BitBtn1->raise();

    // Tab follows the reading order, group by group: the "Recording" group from its top
    // row (trigger, programmed event) down to its bottom row (stamp, search, decay), then
    // "Playback" and "Logging", and Exit last.
    const QList<QWidget *> tabOrder{
        trackbar1, StartCheck,       ProgramStartTime, ProgramStartDate, ProgramEndTime,   ProgramEndDate,
        NewBtn,    EditRecFilename2, ReadyBtn,         StartInput,       PauseBtn,         StopBtn,
        StopBtn2,  StampBtn,         StampTxt,         Search,           SearchType,       SearchBox,
        EditDecay, SpinButton1,      VolAdjust,        btnfile,          EditPlayFilename, PlaySlider,
        btnback,   btnplay,          btnforw,          BtnPause,         BtnStop,          LogWin,
        BitBtn1};
    // Each call puts the second widget directly after the first, so the pairs must be linked from
    // the front of the list to its end. Tab skips hidden and disabled controls, which lets StopBtn
    // and StopBtn2 stand side by side here. A new control that takes focus needs its place in the
    // list.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // The controls on black show where the focus is.
    new FocusMark(
        {StartCheck, EditRecFilename2, StampTxt, SearchType, SearchBox, EditDecay, EditPlayFilename, LogWin},
        c);

    // Events the handlers need beyond plain signals.
    for (QObject *o : std::initializer_list<QObject *>{StampTxt, SearchBox, SearchType, btnforw, btnback,
                                                       EditRecFilename2, EditPlayFilename, LogWin->viewport()})
        o->installEventFilter(this);
    // In an editable combo box the keys go to the inner line edit and not to the box, so a filter
    // on SearchType alone would miss typing. The key release branch of eventFilter accepts either
    // object.
    if (SearchType->lineEdit())
        SearchType->lineEdit()->installEventFilter(this);
    // Without mouse tracking a widget gets move events only while a button is held, and the
    // MouseMove branch of eventFilter would not run for plain hovering over the two path boxes.
    EditRecFilename2->setMouseTracking(true);
    EditPlayFilename->setMouseTracking(true);
}

void TForm1::BuildMenu() {
    QMenuBar *bar = menuBar();
    // With picture false the item becomes checkable and gets no icon, and the glyph argument is
    // ignored. On1, for example, passes GlyphKind::Ok, which is not drawn.
    auto item = [&](QMenu *menu, const QString &caption, const QKeySequence &key, GlyphKind glyph,
                    bool picture = true) {
        QAction *a = menu->addAction(caption);
        a->setShortcut(key);
        if (picture)
            a->setIcon(Glyph(glyph));
        else
            a->setCheckable(true);
        return a;
    };
    fILE1 = bar->addMenu(QStringLiteral("&File"));
    Open1 = item(fILE1, QStringLiteral("&New Audio file"), QKeySequence(Qt::CTRL | Qt::Key_N), GlyphKind::NewFile);
    Openwavfile1 = item(fILE1, QStringLiteral("Open &Audio file"), QKeySequence(Qt::CTRL | Qt::Key_A), GlyphKind::OpenFile);
    fILE1->addSeparator();
    OpenLogfile1 = item(fILE1, QStringLiteral("Open &Log file"), QKeySequence(Qt::CTRL | Qt::Key_L), GlyphKind::OpenLog);
    fILE1->addSeparator();
    Exit1 = item(fILE1, QStringLiteral("E&xit"), QKeySequence(Qt::CTRL | Qt::Key_X), GlyphKind::Exit);

    Edit1 = bar->addMenu(QStringLiteral("&Edit"));
    AmateurList1 = item(Edit1, QStringLiteral("&Amateur Prefix List"), QKeySequence(Qt::CTRL | Qt::Key_P), GlyphKind::EditList);
    MyList2 = item(Edit1, QStringLiteral("&My List"), QKeySequence(Qt::CTRL | Qt::Key_M), GlyphKind::EditList);
    Edit1->addSeparator();
    PlaybackFile1 = item(Edit1, QStringLiteral("Playback File"), QKeySequence(Qt::Key_F1), GlyphKind::SoundEditor);
    PlaybackFile1->setEnabled(false);

    Logging1 = bar->addMenu(QStringLiteral("&Logging"));
    On1 = item(Logging1, QStringLiteral("O&n"), QKeySequence(Qt::Key_F4), GlyphKind::Ok, false);
    // On1 and Off1 are in no QActionGroup, so Qt does not untick one when the other is ticked.
    // Their handlers have to keep the pair opposed. The tick here agrees with the "Logging: On"
    // text set in the status bar.
    On1->setChecked(true);
    Off1 = item(Logging1, QStringLiteral("O&ff"), QKeySequence(Qt::Key_F5), GlyphKind::Ok, false);
    ShowLog1 = item(Logging1, QStringLiteral("Show Log"), QKeySequence(Qt::Key_F6), GlyphKind::ShowLog);
    ShowLog1->setEnabled(false);

    ools1 = bar->addMenu(QStringLiteral("&Settings"));
    Recording1 = item(ools1, QStringLiteral("&Recording Control"), QKeySequence(Qt::Key_F7), GlyphKind::RecordSettings);
    Playback1 = item(ools1, QStringLiteral("&Playback Control"), QKeySequence(Qt::Key_F8), GlyphKind::PlaybackSettings);
    ools1->addSeparator();
    RecordonStartup1 = item(ools1, QStringLiteral("  Record on Startup"), QKeySequence(Qt::CTRL | Qt::Key_R),
                            GlyphKind::Record, false);
    CreatenewFileeveryHour1 = item(ools1, QStringLiteral("  Create new file on every hour"),
                                   QKeySequence(Qt::CTRL | Qt::Key_H), GlyphKind::NewFile, false);
    // The empty key sequence leaves this item without a shortcut.
    PreRoll1 = item(ools1, QStringLiteral("Pre-roll"), QKeySequence(), GlyphKind::Record, false);
    ools1->addSeparator();
    Restoreprogramdefaults1 = item(ools1, QStringLiteral("Restore &Defaults"), QKeySequence(Qt::CTRL | Qt::Key_D),
                                   GlyphKind::Update);

    About1 = bar->addMenu(QStringLiteral("&Help"));
    Help1 = item(About1, QStringLiteral("&Contents and Index"), QKeySequence(Qt::Key_F9), GlyphKind::Help);
    About1->addSeparator();
    Upgrade1 = item(About1, QStringLiteral("Check for Sentrel &updates"), QKeySequence(Qt::Key_F10), GlyphKind::Update);
    VisitSentrelWebsite1 = item(About1, QStringLiteral("&Sentrel Web Site"), QKeySequence(Qt::Key_F11), GlyphKind::Web);
    About1->addSeparator();
    About2 = item(About1, QStringLiteral("&About"), QKeySequence(Qt::Key_F12), GlyphKind::About);
}

void TForm1::BuildTimers() {
    // Made before the timers, so that it goes before them when the window is destroyed.
    Heart = new Heartbeat(*Seams.clock, this);
// SENTREL_WINDOW_TIMERS applies the macro it is given to each row of one table. The table is gone
// through four times: here to make the timers, then to bind handlers, collect the wake list and
// add the rules. A timer is thus described in a single row. The trailing dots take the columns
// this pass does not use.
#define SENTREL_BUILD_TIMER(member, describedMs, startsRunning, ...) \
    member = new BeatTimer(this);                                    \
    member->setObjectName(QStringLiteral(#member));                  \
    member->setInterval(timerIntervalMs(describedMs));               \
    member->setEnabled(startsRunning);
    SENTREL_WINDOW_TIMERS(SENTREL_BUILD_TIMER)
#undef SENTREL_BUILD_TIMER
}

// This connects a control's signal twice, to the guarded handler and to the heartbeat. The
// heartbeat is the context object of the second connection, so that one ends when Heart is
// destroyed and the captured pointer is not used afterwards.
template <class Control, class Signal>
void TForm1::bind(Control *sender, Signal signal, void (TForm1::*handler)(QObject *)) {
    // Qt runs the slots of a signal in the order they were connected. With the handler connected
    // first, the nudge comes after it, and the rules see the state the command left and not the
    // one before it.
    BindHandler(this, Seams.dialogs, sender, signal, handler);
    // A command may change what a sleeping timer's rule reads.
    connect(sender, signal, Heart, [heart = Heart] { heart->nudge(); });
}

// Unlike bind, this adds no nudge. A nudge gives sleeping timers one more tick, so nudging on each
// timeout would let a running timer keep the sleeping ones awake. Several handlers bound to one
// timer run in the order of the calls.
void TForm1::bindTimer(BeatTimer *timer, void (TForm1::*handler)(QObject *)) {
    BindHandler(this, Seams.dialogs, timer, &BeatTimer::timeout, handler);
}

void TForm1::bindAction(QAction *action, void (TForm1::*handler)(QObject *)) {
    // Menu items do not tick themselves: the handler sets the check mark it wants.
    connect(action, &QAction::triggered, this, [this, action, handler](bool checked) {
        // Qt has already flipped a checkable item when triggered arrives, and checked is the new
        // state. If On1 is ticked and gets clicked, checked is false and setChecked(true) puts the
        // tick back, so the handler starts from the state before the click. setChecked does not
        // emit triggered, so this does not call itself.
        if (action->isCheckable())
            action->setChecked(!checked);
        Guarded([&] { (this->*handler)(action); });
        // Guarded returns even when the handler failed, so the nudge is given in that case too: a
        // command that stopped halfway may already have changed something a rule reads.
        Heart->nudge();
    });
}

// The controls got their first values in BuildWindow, before any of these connections, so those
// values ran no handler. From here on, a signal a control emits reaches its handler even when code
// caused the change.
void TForm1::BindHandlers() {
    // Menu.
    bindAction(Open1, &TForm1::Open1Click);
    bindAction(Openwavfile1, &TForm1::Openwavfile1Click);
    bindAction(OpenLogfile1, &TForm1::OpenLogfile1Click);
    bindAction(Exit1, &TForm1::Exit1Click);
    bindAction(AmateurList1, &TForm1::AmateurList1Click);
    bindAction(MyList2, &TForm1::MyList2Click);
    bindAction(PlaybackFile1, &TForm1::PlaybackFile1Click);
    bindAction(On1, &TForm1::On1Click);
    bindAction(Off1, &TForm1::Off1Click);
    bindAction(ShowLog1, &TForm1::ShowLog1Click);
    bindAction(Recording1, &TForm1::Recording1Click);
    bindAction(Playback1, &TForm1::Playback1Click);
    bindAction(RecordonStartup1, &TForm1::RecordonStartup1Click);
    bindAction(CreatenewFileeveryHour1, &TForm1::CreatenewFileeveryHour1Click);
    bindAction(PreRoll1, &TForm1::PreRoll1Click);
    bindAction(Restoreprogramdefaults1, &TForm1::Restoreprogramdefaults1Click);
    bindAction(Help1, &TForm1::Help1Click);
    bindAction(Upgrade1, &TForm1::Upgrade1Click);
    bindAction(VisitSentrelWebsite1, &TForm1::VisitSentrelWebsite1Click);
    bindAction(About2, &TForm1::About2Click);

    // Toolbar and buttons.
    bind(OpenLogFileBtn, &QToolButton::clicked, &TForm1::OpenLogFileBtnClick);
    bind(ShowLog, &QToolButton::clicked, &TForm1::ShowLogClick);
    bind(SpeedButton2, &QToolButton::clicked, &TForm1::SpeedButton2Click);
    bind(SpeedButton1, &QToolButton::clicked, &TForm1::SpeedButton1Click);
    bind(SpeedButton4, &QToolButton::clicked, &TForm1::SpeedButton4Click);
    bind(editham, &QToolButton::clicked, &TForm1::edithamClick);
    bind(editmylist, &QToolButton::clicked, &TForm1::editmylistClick);
    bind(SpeedButton3, &QToolButton::clicked, &TForm1::SpeedButton3Click);
    bind(BitBtn1, &QPushButton::clicked, &TForm1::BitBtn1Click);
    bind(ReadyBtn, &QPushButton::clicked, &TForm1::ReadyBtnClick);
    bind(StartInput, &QPushButton::clicked, &TForm1::StartInputClick);
    bind(PauseBtn, &QPushButton::clicked, &TForm1::PauseBtnClick);
    bind(StopBtn, &QPushButton::clicked, &TForm1::StopBtnClick);
    bind(StopBtn2, &QPushButton::clicked, &TForm1::StopBtn2Click);
    bind(NewBtn, &QPushButton::clicked, &TForm1::NewBtnClick);
    bind(StampBtn, &QPushButton::clicked, &TForm1::StampBtnClick);
    bind(Search, &QPushButton::clicked, &TForm1::SearchClick);
    bind(btnfile, &QPushButton::clicked, &TForm1::btnfileClick);
    // The neighbours btnback and btnforw are not bound here, because they need the press and the
    // release separately. eventFilter passes both on.
    bind(btnplay, &QPushButton::clicked, &TForm1::btnPlayClick);
    bind(BtnPause, &QPushButton::clicked, &TForm1::BtnPauseClick);
    bind(BtnStop, &QPushButton::clicked, &TForm1::BtnStopClick);

    // Other controls.
    bind(trackbar1, &TMMSlider::changed, &TForm1::trackbar1Change);
    bind(SpinButton1, &TSpinButton::upClick, &TForm1::SpinButton1UpClick);
    bind(SpinButton1, &TSpinButton::downClick, &TForm1::SpinButton1DownClick);
    // clicked comes only from the user or from click(). Code that calls setChecked on StartCheck
    // does not run StartCheckClick and has to bring the dependent controls into line itself.
    bind(StartCheck, &QCheckBox::clicked, &TForm1::StartCheckClick);
    bind(RecordFormat, &TClickLabel::doubleClicked, &TForm1::RecordFormatDblClick);
    // activated is emitted when the user picks an entry, not when code sets the index or the text,
    // so restoring the search type from code does not start this handler.
    bind(SearchType, &QComboBox::activated, &TForm1::SearchTypeClick);
    bind(PlaySlider, &TMMSlider::changed, &TForm1::PlaySliderChange);
    bind(PlaySlider, &TMMSlider::track, &TForm1::PlaySliderTrack);
    bind(PlaySlider, &TMMSlider::trackEnd, &TForm1::PlaySliderTrackEnd);
    bind(VolAdjust, &TMMSlider::changed, &TForm1::VolAdjustChange);

    // Timers: each one's handlers in the order of the table (Timer5 carries the size checks of
    // the two prefix lists, each its own guarded handler, after the volume's).
#define SENTREL_BIND_TIMER(member, describedMs, startsRunning, handlers, ...) \
    for (auto handler : {SENTREL_TIMER_HANDLERS handlers})                    \
        bindTimer(member, handler);
    // The handlers column is a bracketed list. SENTREL_TIMER_HANDLERS, written directly before it,
    // unwraps the list, so one table column can name several handlers. AdoptTimers follows because
    // the heartbeat should get timers that already have their handlers.
    SENTREL_WINDOW_TIMERS(SENTREL_BIND_TIMER)
#undef SENTREL_BIND_TIMER
    AdoptTimers();
}

// A rule that returns true says its timer has nothing to do at present; false keeps the timer
// ticking. The function only builds the rule, and the lambda reads the members at each call, so it
// can be made before WaveIn1 exists.
std::function<bool()> TForm1::SampleTextsCurrent() {
    // Whatever changes the input's format, the rule sees it the next time the heartbeat looks
    // (a command, a buffer, the clock labels' tick each second).
    return [this] {
        if (!WaveIn1)
            return false;
        const int bits = WaveIn1->BitLength();
        // The rate is compared as plain digits, and the bit text only for 8 and 16 bits. At 44100
        // Hz and 16 bits, samplerate must be "44100" and bitrate "b16Bit"; with another bit length
        // the last two tests pass by themselves and the rate alone decides.
        return samplerate == QString::number(WaveIn1->SampleRate()) && (bits != 16 || bitrate == u"b16Bit")
               && (bits != 8 || bitrate == u"b8Bit");
    };
}

namespace {

// The next moment a measured block can change the input level (UTC); invalid: none is due.
QDateTime NextLevelChange(const TMMConnector *connector) {
    // A missing connector is treated like a model with nothing due, by way of -1. Only negative
    // values mean "none", so a time of 0 would still count as a moment.
    const qint64 due = connector ? connector->LevelModel().nextChangeMs() : -1;
    return due < 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(due, Qt::UTC);
}

}  // namespace

// The enabled state of the buttons serves as the program's state here. If either ReadyBtn or the
// playback button BtnPause is enabled, the answer is an invalid time, meaning no change is due;
// the connector is asked only while both are disabled. Code that enables or disables these buttons
// therefore also steers this rule.
std::function<QDateTime()> TForm1::DetectorLevelChange() {
    return [this] {
        return ReadyBtn->isEnabled() || BtnPause->isEnabled() ? QDateTime()
                                                              : NextLevelChange(MMConnector1.get());
    };
}

// A time is given only while StopBtn is enabled and EditLogging holds the text "1". With StopBtn
// enabled but EditLogging at "0", the result is an invalid time and the level model is not asked.
std::function<QDateTime()> TForm1::LoggedLevelChange() {
    return [this] {
        return !StopBtn->isEnabled() || EditLogging != u"1" ? QDateTime()
                                                            : NextLevelChange(MMConnector1.get());
    };
}

std::function<bool()> TForm1::VolumeAndListsCurrent() {
    // The tick moves VolAdjust to the mixer's volume and measures the lists (reloading one
    // whose size changed). A mixer that does not tell of its changes keeps it ticking. The
    // working folder, where the lists are measured, is set once before the window is made.
    return [this] {
        // The tests run from left to right, so VolCtrl is checked for null before it is read. A
        // slider at 10 with the mixer at 200 gives false, which keeps the timer ticking until its
        // handler has brought the two together.
        return MixerTellsVolume && ListsWatch->quiet() && VolCtrl
               && VolAdjust->position() == VolCtrl->WaveVolume();
    };
}

// Both window tests are needed, since Qt counts a minimized window as visible. They stand before
// the connector's test, so nothing is measured for displays that cannot be seen, and a connector
// not yet made counts as settled.
std::function<bool()> TForm1::MetersUnseenOrSettled() {
    // Nothing needs the refresh while the displays cannot be seen, nor while what is left of
    // the last buffer cannot change them (silence with the displays at rest): the gate reads
    // the level itself, which measures what is due; showing or restoring the window, and
    // every buffer, nudge a refresh.
    return [this] { return !isVisible() || isMinimized() || !MMConnector1 || MMConnector1->Settled(); };
}

// This merges the wokenBy columns of all rows into one list. An object that several timers depend
// on is taken once, so AdoptTimers watches it once and a single change does not nudge several
// times over.
QList<QObject *> TForm1::WakeList() {
    QList<QObject *> list;
    const auto add = [&list](std::initializer_list<QObject *> objects) {
        for (QObject *o : objects)
            if (!list.contains(o))
                list << o;
    };
#define SENTREL_WAKE_LIST(member, describedMs, startsRunning, handlers, rule, wokenBy) \
    add({SENTREL_TIMER_HANDLERS wokenBy});
    SENTREL_WINDOW_TIMERS(SENTREL_WAKE_LIST)
#undef SENTREL_WAKE_LIST
    return list;
}

// Hands the timers to the heartbeat with their rules, in the order of the table. Commands and
// changes of the objects the rules read (the table's wokenBy) nudge every sleeping timer into
// one more tick, so what the timers keep reads as if every tick had run.
void TForm1::AdoptTimers() {
    using Rule = Heartbeat::Rule;
    // Timer5 is woken by the watch of the lists and by a mixer that tells of its volume.
    BuildListsWatch();
    // This nudge names Timer5 alone, while a command nudges all sleeping timers: a volume change
    // concerns only the timer that compares the slider with the mixer. The lambda reads Heart when
    // it fires, and BuildTimers has made it by then.
    auto *volumeNudge = new SignalNudge([this] { Heart->nudge(Timer5); }, this);
    // A mixer seam need not be a QObject. For one that is not, the cast gives null, listenTo
    // returns false and MixerTellsVolume stays false, so the rule in VolumeAndListsCurrent never
    // lets Timer5 rest and the volume is followed by ticking.
    MixerTellsVolume = volumeNudge->listenTo(dynamic_cast<QObject *>(Seams.mixer), "volumeChanged()");
#define SENTREL_ADOPT_TIMER(member, describedMs, startsRunning, handlers, rule, wokenBy) \
    Heart->add(member, rule);
    SENTREL_WINDOW_TIMERS(SENTREL_ADOPT_TIMER)
#undef SENTREL_ADOPT_TIMER
    for (QObject *o : WakeList())
        Heart->nudgeOnChangeOf(o);
}

// The return value decides what becomes of the event: true stops it here, false lets the watched
// control handle it as usual. Apart from a swallowed key, the branches only listen in and return
// false, so the controls keep their normal behaviour.
bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && (watched == StampTxt || watched == SearchBox)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Keys such as the arrows or Shift produce no text. They go straight to the control, and
        // at(0) below is not called on an empty string.
        if (k->text().isEmpty())
            return false;
        QChar key = k->text().at(0);
        Guarded([&] {
            if (watched == StampTxt)
                StampTxtKeyPress(StampTxt, key);
            else
                SearchBoxKeyPress(SearchBox, key);
        });
        // The handler can change key through the call. If it sets a null character, the result is
        // true and the edit box does not get the key press. If it leaves an 'a' as it is, the
        // result is false and the box inserts it. Replacing it by another character has no effect
        // on the event itself.
        return key.isNull();  // a handler that clears the key swallows it
    }
    if (type == QEvent::KeyRelease && (watched == SearchType || watched == SearchType->lineEdit())) {
        auto *k = static_cast<QKeyEvent *>(event);
        // This is a local copy. Whatever the handler does with it, the release still goes on to
        // the control, since this branch returns false.
        int key = k->key();
        Guarded([&] { SearchTypeKeyUp(SearchType, key, k->modifiers()); });
        return false;
    }
    // The two winding buttons act for as long as they are held, so press and release each have a
    // handler. The position passed on is relative to the button and not to the window.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
        && (watched == btnforw || watched == btnback)) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint p = m->position().toPoint();
        const bool down = type == QEvent::MouseButtonPress;
        Guarded([&] {
            if (watched == btnforw) {
                if (down)
                    btnForwMouseDown(btnforw, m->button(), m->modifiers(), p.x(), p.y());
                else
                    btnForwMouseUp(btnforw, m->button(), m->modifiers(), p.x(), p.y());
            } else if (down) {
                BtnBackMouseDown(btnback, m->button(), m->modifiers(), p.x(), p.y());
            } else {
                BtnBackMouseUp(btnback, m->button(), m->modifiers(), p.x(), p.y());
            }
        });
        // Returning false lets the button see the press and release too; otherwise it would not be
        // drawn as pressed.
        return false;
    }
    if (type == QEvent::MouseMove && (watched == EditRecFilename2 || watched == EditPlayFilename)) {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint p = m->position().toPoint();
        Guarded([&] {
            if (watched == EditRecFilename2)
                EditRecFilename2MouseMove(EditRecFilename2, m->modifiers(), p.x(), p.y());
            else
                EditPlayFilenameMouseMove(EditPlayFilename, m->modifiers(), p.x(), p.y());
        });
        return false;
    }
    // A list view receives its mouse events on its viewport, the scrolling area inside it. That is
    // why the filter is installed on the viewport and why the comparison is not with LogWin
    // itself.
    if (type == QEvent::MouseButtonDblClick && watched == LogWin->viewport()) {
        // Let the list select the row under the mouse first, as a list box does.
        const bool handled = QMainWindow::eventFilter(watched, event);
        Guarded([&] { LogWinDblClick(LogWin); });
        return handled;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event) {
    bool done = false;
    Guarded([&] {
        // An error in FormClose leaves the lambda before done is set, and Guarded then returns
        // here with done still false. The flag must therefore stay after the call: set before it,
        // a failed close would be accepted.
        FormClose(this);
        done = true;
    });
    // An error of the close handler (after the settings were saved or reported) keeps the
    // window open, so that an open recording is not abandoned.
    if (done)
        event->accept();
    else
        event->ignore();
}
