// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a user meets it: places, hints, menu, shortcuts, timers, the status
// bar, the command group, the standard error box; and the three small windows.
#include "support/FormFixture.h"
#include "support/WindowTimers.h"

#include "desktop/ui/Unit2.h"
#include "formats/ui/ConvertFrm.h"
#include "platform/AppError.h"
#include "prefix/ui/PrefixResult.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMSlider.h"

#include <QMenuBar>
#include <QProgressBar>

#include <QPlainTextEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace {

// Checks the main window in the state it has right after it is made, then a few reactions to
// input, and last the three small windows on their own. Each test gets a new fixture and with it a
// new window, so what one test switches or types does not reach the next. Controls, menu items and
// timers are checked from tables: a row names the item, a function or the timer list finds it in
// the current window, and one test body compares it with the row. Tests that need a shown or
// active window wait for it before they go on.
class FormTest : public ::testing::Test {
protected:
    FormFixture f;
    // Members are set up in the order they are declared, so f must stand before w, which refers to
    // the window f makes.
    TForm1 &w = f.make();
};

TEST_F(FormTest, WindowIsFixedAndCaptioned) {
    EXPECT_EQ(w.ClientArea->size(), QSize(634, 403));
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Sentrel by ")));
    // A longer title proves that something follows the prefix, without fixing what it is.
    EXPECT_GT(w.windowTitle().size(), QStringLiteral("Sentrel by ").size());
    w.show();
    // The sizes and places below are read once the window is on screen, when its layout has been
    // applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Equal limits leave the user no room to resize the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    // The client area must start directly under the menu bar, so the bar takes no rows from the
    // controls.
    EXPECT_EQ(w.centralWidget()->geometry().topLeft().y(), w.menuBar()->height());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

// One row of the placement table. The control is given as a function because the rows are built
// when the tests are registered, before there is a window to take a pointer from.
struct Placed {
    const char *name;
    std::function<QWidget *(TForm1 &)> control;
    QRect rect;  // client coordinates
    // Compared in full as UTF-8; an empty string means the control must have no hint.
    const char *hint;
};
// GoogleTest finds this overload by the argument's type and prints the row's name in its messages;
// without it a row would show up as raw bytes.
void PrintTo(const Placed &p, std::ostream *os) { *os << p.name; }

// FormTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlacementTest : public FormTest, public ::testing::WithParamInterface<Placed> {};

TEST_P(PlacementTest, ControlSitsAtItsPlaceWithItsHint) {
    QWidget *c = GetParam().control(w);
    // A control may sit inside a group box or panel, and its own geometry counts from that parent.
    // mapTo adds up the offsets as far as ClientArea: a child at (8, 20) in a box at (72, 174)
    // comes out at (80, 194).
    const QRect r(c->mapTo(w.ClientArea, QPoint(0, 0)), c->size());
    EXPECT_EQ(r, GetParam().rect);
    EXPECT_EQ(c->toolTip(), QString::fromUtf8(GetParam().hint));
}

// Each row becomes a test of its own, so one misplaced control does not hide another. The hints
// are exact to the last character: that of btnback ends in a space.
INSTANTIATE_TEST_SUITE_P(
    Controls, PlacementTest,
    ::testing::Values(
        Placed{"OpenLogFileBtn", [](TForm1 &w) { return w.OpenLogFileBtn; }, {0, 2, 25, 23}, "Open a specific logfile"},
        Placed{"editmylist", [](TForm1 &w) { return w.editmylist; }, {144, 2, 25, 23}, "Edit My List in the text editor"},
        Placed{"BitBtn1", [](TForm1 &w) { return w.BitBtn1; }, {496, 2, 137, 24}, "Exit the program"},
        Placed{"trackbar1", [](TForm1 &w) { return w.trackbar1; }, {8, 40, 31, 191}, ""},
        Placed{"MMLevel1", [](TForm1 &w) { return w.MMLevel1; }, {40, 40, 33, 191}, "Input level indicator"},
        Placed{"EditDecay", [](TForm1 &w) { return w.EditDecay; }, {40, 232, 17, 18},
               "This is the rate at which the peak signal falls, the default is '1'"},
        Placed{"MMMeter1", [](TForm1 &w) { return w.MMMeter1; }, {80, 40, 117, 59}, "Input / Playback Signal level"},
        Placed{"ReadyBtn", [](TForm1 &w) { return w.ReadyBtn; }, {80, 194, 145, 26}, "Start Recording"},
        Placed{"StopBtn2", [](TForm1 &w) { return w.StopBtn2; }, {496, 194, 132, 26},
               "Terminate the program event and close off the file"},
        Placed{"SearchBox", [](TForm1 &w) { return w.SearchBox; }, {568, 226, 57, 22}, "Enter a prefix to search here"},
        Placed{"ProgramEndDate", [](TForm1 &w) { return w.ProgramEndDate; }, {536, 71, 80, 19}, "Event finish date"},
        Placed{"rrss", [](TForm1 &w) { return w.rrss; }, {172, 123, 13, 20}, "Seconds Actual recorded time"},
        Placed{"Colon1", [](TForm1 &w) { return w.Colon1; }, {77, 295, 13, 20}, "Playback time"},
        Placed{"btnback", [](TForm1 &w) { return w.btnback; }, {8, 357, 33, 26}, "Rewind audio "},
        Placed{"PlaySlider", [](TForm1 &w) { return w.PlaySlider; }, {8, 340, 347, 17}, "Current play position"},
        Placed{"VolAdjust", [](TForm1 &w) { return w.VolAdjust; }, {328, 272, 27, 49}, "Adjusts the Wave Volume Output"},
        Placed{"HeaderControl1", [](TForm1 &w) { return w.HeaderControl1; }, {363, 271, 269, 17}, "Log file headings"},
        Placed{"LogWin", [](TForm1 &w) { return w.LogWin; }, {362, 288, 270, 98}, "Double click on a log event to Play"},
        Placed{"StatusBar1", [](TForm1 &w) { return w.StatusBar1; }, {0, 384, 634, 19}, "Status bar"}));

TEST_F(FormTest, LabelsStartAtTheirPlacesWithTheirTexts) {
    // pos() counts from the label's parent, unlike the client coordinates of the placement table.
    EXPECT_EQ(w.RecordFormat->pos(), QPoint(205, 126));
    // Start-up writes the recording format over the design text "Format Unknown".
    EXPECT_EQ(w.RecordFormat->text(), QStringLiteral("PCM 8.000 kHz, 8 Bit, Mono"));
    EXPECT_EQ(w.FreeSpaceLbl->pos(), QPoint(469, 103));
    EXPECT_EQ(w.FreeSpaceLbl->text(), QStringLiteral("Free Space: 0 MB"));
    EXPECT_EQ(w.ElapsedLbl->text(), QStringLiteral("0:00.000"));
    EXPECT_EQ(w.FileLength->pos(), QPoint(168, 304));
    EXPECT_EQ(w.StatusLbl->text(), QStringLiteral("Standby"));
    EXPECT_EQ(w.levelnum->text(), QStringLiteral("10"));
    // The spaces are part of the title and are compared too: seven in front, two between the words
    // and one at the end.
    EXPECT_EQ(w.GroupBox2->title(), QStringLiteral("       Programmed  Event "));
    EXPECT_EQ(w.SearchType->currentText(), QStringLiteral("Amateur"));
}

TEST_F(FormTest, HiddenConvertButtonLiesUnderTheExitButton) {
    const QPoint centre = w.SpeedButton3->geometry().center();
    // childAt returns the visible child on top at that point. The point is taken from
    // SpeedButton3's geometry, so the check rests on both using the coordinates of ToolbarPanel.
    EXPECT_EQ(w.ToolbarPanel->childAt(centre), w.BitBtn1);
}

TEST_F(FormTest, DesignStatesAtStart) {
    // The hint is printed on failure to tell which control of the list was enabled.
    for (QWidget *c : std::initializer_list<QWidget *>{w.ShowLog, w.SpeedButton4, w.SpeedButton3, w.PlaySlider,
                                                        w.ProgramStartTime, w.ProgramEndTime, w.ProgramStartDate,
                                                        w.ProgramEndDate, w.btnplay, w.BtnStop, w.btnback, w.btnforw,
                                                        w.BtnPause, w.PauseBtn, w.StopBtn})
        EXPECT_FALSE(c->isEnabled()) << c->toolTip().toStdString();
    EXPECT_FALSE(w.ShowLog1->isEnabled());
    EXPECT_FALSE(w.PlaybackFile1->isEnabled());
    // The window is not shown in this test, so isVisible() would be false for every control.
    // isHidden() is true just for one that was hidden itself, which is what is meant here.
    EXPECT_TRUE(w.StopBtn2->isHidden());
    EXPECT_TRUE(w.On1->isChecked());
    EXPECT_FALSE(w.Off1->isChecked());
    EXPECT_TRUE(w.ckBVoiceActivated);
    EXPECT_FALSE(w.StopInput);
    EXPECT_EQ(w.ComboBoxDrive, -1);
    // Both paths are built from the window's own website value, so the test fixes how they are put
    // together and not the address.
    EXPECT_EQ(w.updatepath, w.website + QStringLiteral("/download/version.txt"));
    EXPECT_EQ(w.downloadpath, w.website + QStringLiteral("/download/"));
}

TEST_F(FormTest, StatusBarPanels) {
    const int widths[] = {0, 110, 75, 150, 120, 50};
    // Stops the test if the count is wrong, since the loop below asks for panels 0 to 5 by number.
    ASSERT_EQ(w.StatusBar1->panelCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w.StatusBar1->panelWidth(i), widths[i]);
    EXPECT_EQ(w.StatusPanel(0), QString());
    EXPECT_EQ(w.StatusPanel(1), QStringLiteral("Mode: OTR"));
    EXPECT_EQ(w.StatusPanel(5), QStringLiteral("Sentrel v2.0"));
}

TEST_F(FormTest, CommandGroupSwitchesItsSevenControls) {
    // Reads the seven controls anew at each call, in a fixed order, so one comparison covers them
    // all and a failure shows which place in the list differs.
    const auto states = [&] {
        return QList<bool>{w.NewBtn->isEnabled(), w.Open1->isEnabled(), w.Openwavfile1->isEnabled(),
                           w.OpenLogfile1->isEnabled(), w.Restoreprogramdefaults1->isEnabled(),
                           w.OpenLogFileBtn->isEnabled(), w.SpeedButton3->isEnabled()};
    };
    // Record and Exit are not of the group: the switch leaves them as they were, whichever
    // way they were.
    for (const bool others : {true, false}) {
        // The second pass matters for Enablecomps: with both controls switched off beforehand, it
        // would be caught if it turned them on.
        w.ReadyBtn->setEnabled(others);
        w.Exit1->setEnabled(others);
        w.Disablecomps();
        EXPECT_EQ(states(), QList<bool>(7, false));
        EXPECT_EQ(w.ReadyBtn->isEnabled(), others);
        EXPECT_EQ(w.Exit1->isEnabled(), others);
        w.Enablecomps();
        // All seven end up enabled whatever they were before. SpeedButton3 starts out disabled, so
        // the switch does not bring back an earlier state but turns everything on.
        EXPECT_EQ(states(), QList<bool>(7, true));
        EXPECT_EQ(w.ReadyBtn->isEnabled(), others);
        EXPECT_EQ(w.Exit1->isEnabled(), others);
    }
}

// One row of the menu table, with the action found by a function for the same reason as in Placed.
struct MenuCase {
    const char *name;
    std::function<QAction *(TForm1 &)> action;
    // As stored in the action, with the & that marks the access key and any leading spaces.
    const char *caption;
    QKeySequence shortcut;
    bool enabled;
    bool checkMark;  // shows a check mark instead of a picture
};
void PrintTo(const MenuCase &m, std::ostream *os) { *os << m.name; }

class MenuTest : public FormTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTest, ItemHasItsCaptionShortcutAndState) {
    const MenuCase &m = GetParam();
    QAction *a = m.action(w);
    EXPECT_EQ(a->text(), QString::fromUtf8(m.caption));
    EXPECT_EQ(a->shortcut(), m.shortcut);
    EXPECT_EQ(a->isEnabled(), m.enabled);
    EXPECT_EQ(a->isCheckable(), m.checkMark);
    // Works both ways: an item with a check mark must have no icon, and an item without one must
    // have an icon.
    EXPECT_EQ(a->icon().isNull(), m.checkMark);
}

// The rows mix enabled and disabled items, with and without a check mark. Leading spaces in a
// caption count, as in "  Record on Startup".
INSTANTIATE_TEST_SUITE_P(
    Items, MenuTest,
    ::testing::Values(
        MenuCase{"Open1", [](TForm1 &w) { return w.Open1; }, "&New Audio file", QKeySequence(Qt::CTRL | Qt::Key_N), true, false},
        MenuCase{"Exit1", [](TForm1 &w) { return w.Exit1; }, "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X), true, false},
        MenuCase{"PlaybackFile1", [](TForm1 &w) { return w.PlaybackFile1; }, "Playback File", QKeySequence(Qt::Key_F1), false, false},
        MenuCase{"On1", [](TForm1 &w) { return w.On1; }, "O&n", QKeySequence(Qt::Key_F4), true, true},
        MenuCase{"ShowLog1", [](TForm1 &w) { return w.ShowLog1; }, "Show Log", QKeySequence(Qt::Key_F6), false, false},
        MenuCase{"RecordonStartup1", [](TForm1 &w) { return w.RecordonStartup1; }, "  Record on Startup",
                 QKeySequence(Qt::CTRL | Qt::Key_R), true, true},
        MenuCase{"CreatenewFileeveryHour1", [](TForm1 &w) { return w.CreatenewFileeveryHour1; },
                 "  Create new file on every hour", QKeySequence(Qt::CTRL | Qt::Key_H), true, true},
        MenuCase{"Restoreprogramdefaults1", [](TForm1 &w) { return w.Restoreprogramdefaults1; }, "Restore &Defaults",
                 QKeySequence(Qt::CTRL | Qt::Key_D), true, false},
        MenuCase{"About2", [](TForm1 &w) { return w.About2; }, "&About", QKeySequence(Qt::Key_F12), true, false}));

TEST_F(FormTest, MenuBarTitles) {
    QStringList titles;
    for (QAction *a : w.menuBar()->actions())
        titles << a->text();
    // Comparing the whole list fixes the order and the number of the menus as well as their
    // titles.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Logging"),
                                   QStringLiteral("&Settings"), QStringLiteral("&Help")}));
}

TEST_F(FormTest, ShortcutOfADisabledItemDoesNothing) {
    w.show();
    w.activateWindow();
    // Shortcuts work only in the active window. Without this wait the keys could go nowhere, and
    // the checks for 0 triggers would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The spies must exist before the keys are sent, as they count only signals emitted after they
    // are set up.
    QSignalSpy about(w.About2, &QAction::triggered);
    QSignalSpy editor(w.PlaybackFile1, &QAction::triggered);
    QSignalSpy showLog(w.ShowLog1, &QAction::triggered);
    QTest::keyClick(&w, Qt::Key_F1);
    QTest::keyClick(&w, Qt::Key_F6);
    QTest::keyClick(&w, Qt::Key_F12);  // an enabled item's shortcut does reach it
    EXPECT_EQ(editor.count(), 0);
    EXPECT_EQ(showLog.count(), 0);
    EXPECT_EQ(about.count(), 1);
    // The same key now gets through, which shows that the disabled state held it back before and
    // not a missing shortcut.
    w.PlaybackFile1->setEnabled(true);
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(editor.count(), 1);
}

// The handler sets the check mark it wants: "O&n" with logging already on leaves its tick,
// and the record-on-start-up switch ticks and unticks with the stored value it sets.
TEST_F(FormTest, MenuItemsDoNotTickThemselves) {
    // On1 is ticked from the start. Triggering a checkable action normally flips its mark before
    // the handler runs, so the tick is still there only if something keeps or restores it.
    w.On1->trigger();
    EXPECT_TRUE(w.On1->isChecked());
    w.RecordonStartup1->trigger();
    EXPECT_TRUE(w.RecordonStartup1->isChecked());
    EXPECT_EQ(w.ROS, u"1");
    // The second trigger takes the way back, so the mark and the stored value are compared in both
    // states, "1" with a tick and "0" without.
    w.RecordonStartup1->trigger();
    EXPECT_FALSE(w.RecordonStartup1->isChecked());
    EXPECT_EQ(w.ROS, u"0");
}

// The described timers: name, interval and whether it runs from the start. The window's timer
// table must hold exactly these.
struct TimerCase {
    // Used twice: to find the entry in the window's timer table and as the timer's object name.
    const char *name;
    int intervalMs;
    // The state in a window just made, before it is shown or used.
    bool running;
};
void PrintTo(const TimerCase &t, std::ostream *os) { *os << t.name; }

// Described 1 ms timers run at the desktop's timer granularity, 16 ms.
const TimerCase kDescribedTimers[] = {{"Timer1", 100, false},
                                      {"Timer", 100, false},
                                      {"Timer2", 16, true},
                                      {"Timer4", 50, true},
                                      {"SampleTimer", 1000, true},
                                      {"DetectSignal", 16, true},
                                      {"StartTime1", 16, false},
                                      {"EndTime1", 16, false},
                                      {"ProgramStartTimer", 1000, false},
                                      {"ProgramEndTimer", 1000, false},
                                      {"OnHour", 16, false},
                                      {"OnHour2", 16, false},
                                      {"SeekTimer", 16, false},
                                      {"PosTimer", 100, false},
                                      // Timer5 also carries the two prefix list size checks (tests/prefix).
                                      {"Timer5", 100, true},
                                      // The meters' refresh, started as the input opens.
                                      {"MeterRefresh", 40, false}};

// Makes a new window for each timer, so the running states are those at the start and not the
// result of an earlier row.
class TimerTest : public FormTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTest, TimerHasItsIntervalAndStartState) {
    const auto &list = WindowTimerList();
    const auto entry = std::find_if(list.begin(), list.end(), [](const WindowTimerEntry &e) {
        // The row's name is a plain character pointer; string_view makes this a comparison of the
        // text and not of addresses.
        return std::string_view(e.name) == GetParam().name;
    });
    // Must stop the test here, since the lines below read through entry, which would point past
    // the end of the table.
    ASSERT_NE(entry, list.end()) << "not in the window's timer table";
    // The table holds a pointer to a member, not a timer, so the same table serves any window;
    // joined with w it gives this window's own timer.
    const BeatTimer *t = w.*entry->member;
    EXPECT_EQ(t->objectName(), QString::fromLatin1(GetParam().name));
    EXPECT_EQ(t->interval(), GetParam().intervalMs);
    EXPECT_EQ(t->isActive(), GetParam().running);
}

// Takes the rows from the shared array, so a timer added there is checked here and in the count of
// the whole table below.
INSTANTIATE_TEST_SUITE_P(Timers, TimerTest, ::testing::ValuesIn(kDescribedTimers));

// No timer in the table beyond the described ones, and each is a timer of its own.
TEST_F(FormTest, TheTimerTableHoldsTheDescribedTimersOnly) {
    // TimerTest finds a described timer that is absent from the table, but not an extra one in it.
    // Comparing the two full name lists closes that side.
    QStringList described, listed;
    for (const TimerCase &c : kDescribedTimers)
        described << QString::fromLatin1(c.name);
    // A set keeps equal pointers once: if two of the 16 names led to the same timer, it would hold
    // 15 and the last check would fail.
    QSet<const BeatTimer *> timers;
    for (const WindowTimerEntry &e : WindowTimerList()) {
        listed << QString::fromLatin1(e.name);
        timers.insert(w.*e.member);
    }
    // Sorted because the order of the table does not matter here. A name listed twice still shows,
    // as sorting keeps duplicates.
    described.sort();
    listed.sort();
    EXPECT_EQ(listed, described);
    EXPECT_EQ(timers.size(), listed.size());
}

TEST_F(FormTest, UncaughtErrorsGoToTheStandardErrorBoxAndTheProgramGoesOn) {
    bool after = false;
    // Guarded is given one error of the program's own type and one from the standard library; both
    // must end in the dialog list with their bare message, in the order thrown.
    w.Guarded([] { throw AppError(QStringLiteral("Disk full")); });
    w.Guarded([] { throw std::runtime_error("bad_alloc-like failure"); });
    // This call runs only if neither error above got out of Guarded, and the flag shows that later
    // work is still carried out.
    w.Guarded([&] { after = true; });
    EXPECT_EQ(f.dialogs.errors, (QStringList{QStringLiteral("Disk full"), QStringLiteral("bad_alloc-like failure")}));
    EXPECT_TRUE(after);
}

TEST_F(FormTest, TriggerSliderShowsItsPosition) {
    // Set from the program with no mouse or key involved, so the label has to follow the position
    // itself. It shows 10 at the start, so 73 is a real change.
    w.trackbar1->setPosition(73);
    EXPECT_EQ(w.levelnum->text(), QStringLiteral("73"));
}

TEST_F(FormTest, SearchBoxForcesUpperCase) {
    w.show();
    w.SearchBox->setFocus();
    // Typed as single key events and not set as a text, so the change to capitals is tested on the
    // way a user enters it; the digit stays as it is.
    QTest::keyClicks(w.SearchBox, QStringLiteral("vk2a"));
    EXPECT_EQ(w.SearchBox->text(), QStringLiteral("VK2A"));
}

TEST(SmallWindowsTest, LaidOutAndHiddenAtStart) {
    // The dialogs and the launcher come before the windows that are given their addresses, so they
    // are destroyed after them.
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    TPrefixFrm prefix(&dialogs);
    TConvertForm convert(&dialogs);
    TAboutBox about(&dialogs, &launcher);

    EXPECT_EQ(prefix.windowTitle(), QStringLiteral("Sentrel Search Results"));
    EXPECT_EQ(prefix.size(), QSize(408, 76));
    EXPECT_TRUE(prefix.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(prefix.textbox->geometry(), QRect(8, 8, 393, 33));
    EXPECT_TRUE(prefix.textbox->isReadOnly());
    EXPECT_EQ(prefix.BitBtn1->geometry(), QRect(8, 48, 393, 25));

    EXPECT_EQ(convert.windowTitle(), QStringLiteral("Converting Wave File"));
    // The progress bar lies between the text and the button.
    EXPECT_EQ(convert.size(), QSize(249, 87));
    EXPECT_EQ(convert.ConvertLbl->text(), QStringLiteral("Converting file.........please wait"));
    EXPECT_EQ(convert.ConvertLbl->pos(), QPoint(32, 8));
    // The bar's own place is not fixed, only its order: below the text and above the button, whose
    // top is at 56.
    EXPECT_GE(convert.ConvertProgress->y(), convert.ConvertLbl->geometry().bottom());
    EXPECT_EQ(convert.ConvertProgress->value(), 0);
    EXPECT_EQ(convert.ConvertBtn->geometry(), QRect(88, 56, 75, 25));
    EXPECT_GE(convert.ConvertBtn->y(), convert.ConvertProgress->geometry().bottom());
    EXPECT_FALSE(convert.ConvertBtn->isEnabled());
    // While it is shown, an application modal window blocks input to the program's other windows.
    EXPECT_EQ(convert.windowModality(), Qt::ApplicationModal);

    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Sentrel"));
    EXPECT_EQ(about.size(), QSize(289, 335));
    EXPECT_EQ(about.OKButton->geometry(), QRect(103, 300, 75, 25));
    // The default button is the one that Enter presses in a dialog.
    EXPECT_TRUE(about.OKButton->isDefault());

    // Rules shared by the three: none shows itself when made, and each can be closed but not
    // minimized.
    for (QWidget *win : std::initializer_list<QWidget *>{&prefix, &convert, &about}) {
        EXPECT_TRUE(win->isHidden());
        EXPECT_FALSE(win->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(win->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }
}

}  // namespace
