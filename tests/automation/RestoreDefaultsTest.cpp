// SPDX-License-Identifier: GPL-3.0-or-later
// Restore Defaults through the main window, answered No and Yes from several states: what it
// puts back, what it leaves, and that it writes nothing to the store until the exit.
#include "support/FormFixture.h"
#include "support/WindowTimers.h"

#include "formats/FormatChooser.h"
#include "widgets/TMMSlider.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

enum class State {
    FirstStart,  // nothing stored, nothing changed
    Customised,  // every stored value away from its default, hourly rollover waiting for the hour
};

struct RestoreCase {
    const char *name;
    State state;
    MsgResult answer;
};

void PrintTo(const RestoreCase &c, std::ostream *os) { *os << c.name; }

// Everything Restore Defaults may touch, and what it must not.
struct Snapshot {
    // The order of these fields is the order of the values in of(), which fills them by position.
    // Many neighbours share a type, so a field moved in one place only would compile and compare
    // the wrong things.
    int trigger;
    QString levelnum, decay, logging, panel2, ros, panel3, foh, panel4, samplerate, bitrate, recordFormat, mode;
    bool on1, off1, stamp, rosChecked, fohChecked, onHour, onHour2;
    // The meter's own decay is kept apart from the text in the edit box, so a restore that changed
    // only what is displayed would be noticed.
    int meterDecay, fileNameMode;
    WaveFormat inputFormat;
    std::optional<WaveFormat> chooserFormat;

    // The values are copied out of the window, so a snapshot taken before the restore keeps the
    // old state while the window changes. The switches are read from the menu item, the status
    // panel and the stored string, which must agree.
    static Snapshot of(const TForm1 &w) {
        return {w.trackbar1->position(),
                w.levelnum->text(),
                w.EditDecay->text(),
                w.EditLogging,
                w.StatusPanel(2),
                w.ROS,
                w.StatusPanel(3),
                w.FOH,
                w.StatusPanel(4),
                w.samplerate,
                w.bitrate,
                w.RecordFormat->text(),
                w.StatusPanel(1),
                w.On1->isChecked(),
                w.Off1->isChecked(),
                w.StampBtn->isEnabled() && w.StampTxt->isEnabled(),
                w.RecordonStartup1->isChecked(),
                w.CreatenewFileeveryHour1->isChecked(),
                w.OnHour->isActive(),
                w.OnHour2->isActive(),
                w.MMConnector1->Decay(),
                w.FileNameMode,
                w.WaveIn1->GetWaveFormat(),
                w.ChooserFormat};
    }
    // The defaulted comparison takes in each field, including one added later, and the No cases
    // rely on that to show that nothing at all moved.
    bool operator==(const Snapshot &) const = default;
};

// Each case gets its own fixture object, and with it a fresh form, store and directory.
class RestoreDefaults : public ::testing::TestWithParam<RestoreCase> {
protected:
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
    }
    void TearDown() override {
        // The form is destroyed while its directory is still the current one. TearDown also runs
        // after a failed assertion, so the next test doesn't inherit the changed directory.
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    FormFixture f;

private:
    QString m_oldDir;
};

TEST_P(RestoreDefaults, PutsTheDefaultsBackInTheWindowOnlyAfterYes) {
    const RestoreCase &c = GetParam();
    // Two seconds before ten, so the three-second timer run further down crosses the hour.
    f.clock.current = QDateTime(QDate(2026, 3, 14), QTime(9, 59, 58));
    // The settings must be in place before the form is made, since it reads them as it starts. ROS
    // is stored as 0 because a stored 1 would already have the window recording on creation; the
    // menu item is triggered afterwards instead.
    if (c.state != State::FirstStart)
        f.writeSettings(QStringLiteral("[Software\\Sentrel]\nTrigger=42\nDelay=4\nLogging=0\nSample Rate=22050\n"
                                       "Bit Rate=b16Bit\nROS=0\nFOH=1\n"));
    TForm1 &w = f.make();
    WindowTimers timers(w, f.clock);
    if (c.state != State::FirstStart) {
        w.RecordonStartup1->trigger();
        // A chosen name with a chosen format: neither belongs to the defaults.
        f.dialogs.fileNames.enqueue(f.dir.filePath(QStringLiteral("chosen")));
        // The name and the format are both queued before the click, because the dialogs take their
        // answers from these queues while the click is being handled.
        f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, WaveFormat::pcm(22050, 16, 1)});
        w.NewBtn->click();
        // These two guard the setup: if logging were already on or the hourly timer idle, the
        // checks after Yes could pass without the restore having done anything.
        ASSERT_EQ(w.StatusPanel(2), u"Logging: Off");
        ASSERT_TRUE(w.OnHour->isActive());
    }
    // Taken after the setup, so that whatever the setup itself stored isn't mistaken for a write
    // by the restore.
    const QString storedBefore = f.settingsText();
    const Snapshot before = Snapshot::of(w);
    f.dialogs.answers.enqueue(c.answer);

    w.Restoreprogramdefaults1->trigger();

    // The count is asserted first because the next lines index the message, and it also shows that
    // the restore asks exactly once.
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_EQ(f.dialogs.messages[0].text, u"Are you sure you want to restore the program defaults?");
    EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Information);
    EXPECT_EQ(f.dialogs.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(f.settingsText(), storedBefore);  // nothing is written now
    const Snapshot after = Snapshot::of(w);
    // After No the whole snapshot must be unchanged, and the remaining checks apply to Yes alone.
    if (c.answer != MsgResult::Yes) {
        EXPECT_TRUE(after == before);
        return;
    }
    // In the customised state the trigger goes from 42 to 10 and the delay from 4 to 1. On a first
    // start the same values are expected, so restoring defaults over defaults must do no harm.
    EXPECT_EQ(after.trigger, 10);
    EXPECT_EQ(after.levelnum, u"10");
    EXPECT_EQ(after.decay, u"1");
    EXPECT_EQ(after.meterDecay, 1);
    EXPECT_EQ(after.logging, u"1");
    EXPECT_EQ(after.panel2, u"Logging: On");
    EXPECT_TRUE(after.on1);
    EXPECT_FALSE(after.off1);
    EXPECT_TRUE(after.stamp);
    EXPECT_EQ(after.ros, u"0");
    EXPECT_EQ(after.panel3, u"Record On Startup: Disabled");
    EXPECT_FALSE(after.rosChecked);
    EXPECT_EQ(after.foh, u"0");
    EXPECT_EQ(after.panel4, u"File On Hour: Disabled");
    EXPECT_FALSE(after.fohChecked);
    // Clearing the menu item isn't enough: the timer was already waiting for the hour and would
    // still fire if left active.
    EXPECT_FALSE(after.onHour);
    EXPECT_FALSE(after.onHour2);
    EXPECT_EQ(after.inputFormat, WaveFormat::pcm(8000, 8, 1));
    EXPECT_EQ(after.samplerate, u"8000");
    EXPECT_TRUE(after.recordFormat.startsWith(u"PCM 8.000 kHz, 8 Bit, Mono")) << after.recordFormat.toStdString();
    // Neither the chosen name nor the kept format is a default.
    EXPECT_EQ(after.fileNameMode, before.fileNameMode);
    EXPECT_EQ(after.chooserFormat, before.chooserFormat);
    EXPECT_EQ(after.mode, before.mode);

    // The width's mirror writes "b8Bit" within a second; no rollover restarts a recording.
    timers.run(3000);
    EXPECT_EQ(w.bitrate, u"b8Bit");
    // The clock has gone from 9:59:58 to 10:00:01, past the hour the rollover had been waiting
    // for.
    EXPECT_FALSE(w.StopBtn->isEnabled());

    // The exit stores the defaults.
    w.Exit1Click(w.Exit1);
    // The exit comes after the timer run, once the bit rate string has caught up with the restored
    // format.
    const QString stored = f.settingsText();
    for (const char *line : {"Trigger=10", "Delay=1", "Logging=1", "Sample Rate=8000", "Bit Rate=b8Bit", "ROS=0",
                             "FOH=0"})
        EXPECT_TRUE(stored.contains(QLatin1String(line))) << line << "\n" << stored.toStdString();

    // No hourly split happens afterwards.
    w.ReadyBtn->click();
    ASSERT_TRUE(w.StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
    const QString file = w.EditRecFilename;
    // 3605 seconds is longer than an hour, so the run must cross a full hour wherever in the hour
    // it begins: here from 10:00:01 to 11:00:06.
    timers.run(3605 * 1000, 1000);
    EXPECT_TRUE(w.StopBtn->isEnabled());
    // An unchanged name together with the enabled Stop button shows one recording carried on
    // across the hour.
    EXPECT_EQ(w.EditRecFilename, file);
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, RestoreDefaults,
                         ::testing::Values(RestoreCase{"FirstStartNo", State::FirstStart, MsgResult::No},
                                           RestoreCase{"FirstStartYes", State::FirstStart, MsgResult::Yes},
                                           RestoreCase{"CustomisedNo", State::Customised, MsgResult::No},
                                           RestoreCase{"CustomisedYes", State::Customised, MsgResult::Yes}),
                         [](const ::testing::TestParamInfo<RestoreCase> &i) {
                             // GoogleTest needs these names to be unique and free of spaces and
                             // punctuation, which holds for a new case too.
                             return std::string(i.param.name);
                         });

}  // namespace
