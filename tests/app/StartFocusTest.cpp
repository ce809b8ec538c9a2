// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard at start-up, through the real main window: where focus starts, what a Space
// pressed at once does, and the event date pickers showing their whole date in each locale.
#include "support/FormFixture.h"
#include "widgets/TMMSlider.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Builds the main window through FormFixture and reads its widgets directly. Both window tests
// prepare the surroundings (settings and current folder, or clock and default locale) before
// f.make() creates the window. The focus test then sends one Space to whichever widget holds the
// focus and checks the buttons, the exit signal and the files on disk. The date tests measure the
// pickers' text against the room they have, and check on its own, without a window, the list of
// formats that CompactDateFormats returns.
struct FocusCase {
    const char *name;
    const char *ini;
    bool recordingAtStart;  // record on start-up is stored
};

void PrintTo(const FocusCase &c, std::ostream *os) { *os << c.name; }

class StartFocusTest : public ::testing::TestWithParam<FocusCase> {
protected:
    // The current folder belongs to the whole process, so the old one is kept for TearDown to
    // restore.
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(f.dir.path()));  // where a dated recording goes
    }
    void TearDown() override {
        // The window goes while the temporary folder is still current. Left to the destructor of
        // f, which runs after TearDown, it would go with a recording running and the old folder
        // already restored.
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    FormFixture f;
    QString m_oldDir;
};

TEST_P(StartFocusTest, SpaceRightAfterStartUpNeitherExitsNorEndsTheRecording) {
    const FocusCase &c = GetParam();
    f.writeSettings(QString::fromUtf8(c.ini));
    TForm1 &w = f.make();
    // Connected before show(), so an exit requested during start-up is counted too.
    QSignalSpy ended(&w, &TForm1::endApplication);
    w.show();
    // QApplication::focusWidget() returns null while no window of the program is active, so
    // activation has to come before the focus check.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_EQ(w.StopBtn->isEnabled(), c.recordingAtStart);

    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, w.BitBtn1);
    // With ROS=0 Space presses ReadyBtn and starts a recording; with ROS=1 the slider has the
    // focus and Space leaves the running recording alone. The cast gives both branches a common
    // pointer type.
    EXPECT_EQ(focused, c.recordingAtStart ? static_cast<QWidget *>(w.trackbar1) : w.ReadyBtn);

    QTest::keyClick(focused, Qt::Key_Space);
    // Lets queued events run, so that a delayed exit would show up in the checks below.
    QTest::qWait(50);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(w.isVisible());
    // Either way a recording runs now: the one of start-up, or the one Space started.
    EXPECT_TRUE(w.StopBtn->isEnabled());
    EXPECT_EQ(w.PauseBtn->text(), QStringLiteral("Pause"));
    // Exactly one file: none would mean that Space started nothing in the idle case, two that it
    // started a second recording over the first.
    EXPECT_EQ(QDir(f.dir.path()).entryList({QStringLiteral("*.wav")}).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, StartFocusTest,
                         ::testing::Values(FocusCase{"Idle", "[Software\\Sentrel]\nROS=0\n", false},
                                           FocusCase{"RecordingFromStartUp", "[Software\\Sentrel]\nROS=1\n", true}),
                         [](const auto &info) { return std::string(info.param.name); });

class DatePickerLocaleTest : public ::testing::TestWithParam<const char *> {
protected:
    void TearDown() override { QLocale::setDefault(m_old); }
    // A default-constructed QLocale copies the default of that moment, here before the test body
    // changes it.
    QLocale m_old;
};

// The pickers are 80 pixels wide; the date must fit beside the calendar button, unclipped.
TEST_P(DatePickerLocaleTest, ShowsTheWholeDate) {
    // Has to precede the window, since widgets take up the default locale when they are created.
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    FormFixture f;
    f.clock.current = QDateTime(QDate(2026, 12, 28), QTime(23, 59, 58));  // wide digits
    TForm1 &w = f.make();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (TDateTimePicker *picker : {w.ProgramStartDate, w.ProgramEndDate}) {
        const QLineEdit *edit = picker->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        const QString text = edit->text();
        const QString format = picker->displayFormat();
        // Day, month and year must all be there, so a format cannot fit merely by dropping one.
        EXPECT_TRUE(format.contains(QLatin1Char('d')) && format.contains(QLatin1Char('M'))
                    && format.contains(QLatin1Char('y')))
            << format.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("28"))) << text.toStdString();
        // "26" occurs in both "2026" and "26", so either length of year passes; the month, 12,
        // cannot be mistaken for it or for the day.
        EXPECT_TRUE(text.contains(QStringLiteral("26"))) << text.toStdString();
        // QLineEdit keeps 2 pixels free at each side of its text.
        const int needed = edit->fontMetrics().horizontalAdvance(text) + 4;
        EXPECT_LE(needed, edit->contentsRect().width()) << GetParam() << ": \"" << text.toStdString() << "\" in "
                                                        << edit->font().family().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DatePickerLocaleTest, ::testing::Values("C", "en_US", "en_GB", "de_DE"));

}  // namespace

namespace {

struct CompactCase {
    const char *shortFormat;
    // The expected candidates, from the locale's own format to the narrowest.
    QStringList formats;
};

class CompactDateFormatTest : public ::testing::TestWithParam<CompactCase> {};

TEST_P(CompactDateFormatTest, NarrowsInTheLocalesOrder) {
    EXPECT_EQ(CompactDateFormats(QString::fromLatin1(GetParam().shortFormat)), GetParam().formats);
}

// "MMM d, yyyy" stays first, then the month name becomes digits with slashes ("MM/d/yyyy"), then
// the year shrinks ("MM/d/yy"), with the month in front throughout. "dd/MM/yyyy" needs only the
// year step, and "dd.MM.yy" is already short, so it stands alone and keeps its dots.
INSTANTIATE_TEST_SUITE_P(Formats, CompactDateFormatTest,
                         ::testing::Values(CompactCase{"d MMM yyyy", {"d MMM yyyy", "d/MM/yyyy", "d/MM/yy"}},
                                           CompactCase{"MMM d, yyyy", {"MMM d, yyyy", "MM/d/yyyy", "MM/d/yy"}},
                                           CompactCase{"dd/MM/yyyy", {"dd/MM/yyyy", "dd/MM/yy"}},
                                           CompactCase{"dd.MM.yy", {"dd.MM.yy"}},
                                           CompactCase{"M/d/yy", {"M/d/yy"}}));

}  // namespace
