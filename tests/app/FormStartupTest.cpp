// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up from the stored settings, and what both exits leave in the store.
#include "support/FormFixture.h"

#include "shell/SettingsStore.h"
#include "widgets/TMMSlider.h"

#include "support/HangGuard.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct StartCase {
    const char *name;
    std::optional<const char *> ini;  // none: no settings file at all
    int trigger;
    const char *decay, *logging, *samplerate, *bitrate, *ros, *foh;
    int inputRate, inputBits;
    const char *panel2, *panel3, *panel4;
    bool stampEnabled;
    const char *error;  // part of the standard error box's text; "" for none
    bool finished;      // the sequence ran to its end (the playback buttons got disabled)
    bool recording = false;  // a recording was started (record on start-up)
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class StartupTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupTest, LoadsTheStoreIntoTheWindow) {
    const StartCase &c = GetParam();
    FormFixture f;
    const CurrentFolder inTemporaryFolder(f.dir.path());  // where a recording would go
    ASSERT_TRUE(inTemporaryFolder.entered());
    if (c.ini)
        f.writeSettings(QString::fromUtf8(*c.ini));
    const QString before = f.settingsText();
    TForm1 &w = f.make();

    EXPECT_EQ(w.trackbar1->position(), c.trigger);
    EXPECT_EQ(w.levelnum->text(), QString::number(c.trigger));
    EXPECT_EQ(w.EditDecay->text(), QString::fromUtf8(c.decay));
    EXPECT_EQ(w.EditLogging, QString::fromUtf8(c.logging));
    EXPECT_EQ(w.samplerate, QString::fromUtf8(c.samplerate));
    EXPECT_EQ(w.bitrate, QString::fromUtf8(c.bitrate));
    EXPECT_EQ(w.ROS, QString::fromUtf8(c.ros));
    EXPECT_EQ(w.FOH, QString::fromUtf8(c.foh));
    EXPECT_EQ(w.InputSampleRate, c.inputRate);
    EXPECT_EQ(w.InputBitLength, c.inputBits);
    EXPECT_EQ(w.StatusPanel(2), QString::fromUtf8(c.panel2));
    EXPECT_EQ(w.StatusPanel(3), QString::fromUtf8(c.panel3));
    EXPECT_EQ(w.StatusPanel(4), QString::fromUtf8(c.panel4));
    EXPECT_EQ(w.On1->isChecked(), QString::fromUtf8(c.panel2) == u"Logging: On");
    EXPECT_EQ(w.Off1->isChecked(), QString::fromUtf8(c.panel2) == u"Logging: Off");
    EXPECT_EQ(w.StampBtn->isEnabled(), c.stampEnabled);
    EXPECT_EQ(w.StampTxt->isEnabled(), c.stampEnabled);
    EXPECT_EQ(w.RecordonStartup1->isChecked(), QString::fromUtf8(c.panel3).endsWith(u"Enabled"));
    EXPECT_EQ(w.CreatenewFileeveryHour1->isChecked(), QString::fromUtf8(c.panel4).endsWith(u"Enabled"));
    EXPECT_EQ(w.StatusPanel(1), QStringLiteral("Mode: OTR"));
    EXPECT_TRUE(w.FormReady);  // set before the settings are read
    EXPECT_EQ(w.btnplay->isEnabled(), !c.finished);
    // Record on start-up: the input runs and the recording's file exists.
    EXPECT_EQ(f.capture.running, c.recording);
    EXPECT_EQ(w.WaveFile1->isStarted(), c.recording);
    EXPECT_EQ(QDir(f.dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files).size(), c.recording ? 1 : 0);

    if (*c.error) {
        ASSERT_EQ(f.dialogs.errors.size(), 1);
        EXPECT_TRUE(f.dialogs.errors[0].contains(QString::fromUtf8(c.error))) << f.dialogs.errors[0].toStdString();
    } else {
        EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    }
    if (c.ini && QString::fromUtf8(c.error).contains(u"damaged")) {
        EXPECT_EQ(f.settingsText(), before);  // a damaged store is left as it was
    }
}

constexpr const char *On = "Logging: On";
constexpr const char *Off = "Logging: Off";
constexpr const char *RosOff = "Record On Startup: Disabled";
constexpr const char *RosOn = "Record On Startup: Enabled";
constexpr const char *FohOff = "File On Hour: Disabled";
constexpr const char *FohOn = "File On Hour: Enabled";

INSTANTIATE_TEST_SUITE_P(
    Store, StartupTest,
    ::testing::Values(
        StartCase{"NoStore", std::nullopt, 10, "1", "1", "8000", "", "0", "0", 8000, 8, On, RosOff, FohOff,
                  true, "", true},
        // Values stored empty read as their defaults, not as 0 or 1.
        StartCase{"EmptyValues",
                  "[Software\\Sentrel]\nTrigger=\nDelay=\nLogging=\nSample Rate=\nBit Rate=\nROS=\nFOH=\n",
                  10, "1", "1", "8000", "", "0", "0", 8000, 8, On, RosOff, FohOff, true, "", true},
        // The empty keys that an earlier first run left when it was killed before its exit.
        StartCase{
            "OnlyEmptyKeys",
            "[Software\\Sentrel\\Delay]\n[Software\\Sentrel\\Logging]\n[Software\\Sentrel\\Sample Rate]\n"
            "[Software\\Sentrel\\ROS]\n[Software\\Sentrel\\FOH]\n",
            10, "1", "1", "8000", "", "0", "0", 8000, 8, On, RosOff, FohOff, true, "", true},
        StartCase{"StoredValues",
                  "[Software\\Sentrel]\nTrigger=55\nDelay=3\nLogging=0\nSample Rate=22050\nBit "
                  "Rate=b16Bit\nROS=0\nFOH=0\n",
                  55, "3", "0", "22050", "b16Bit", "0", "0", 22050, 16, Off, RosOff, FohOff, false, "", true},
        StartCase{"KeyWithoutTrigger", "[Software\\Sentrel]\nDelay=2\n", 10, "2", "1", "8000", "", "0", "0",
                  8000, 8, On, RosOff, FohOff, true, "", true},
        StartCase{"TriggerAboveRange", "[Software\\Sentrel]\nTrigger=500\n", 100, "1", "1", "8000", "", "0",
                  "0", 8000, 8, On, RosOff, FohOff, true, "", true},
        StartCase{"TriggerNoInteger", "[Software\\Sentrel]\nTrigger=abc\nLogging=0\n", 10, "1", "1", "8000",
                  "b8Bit", "0", "0", 8000, 8, On, RosOff, FohOff, true, "'abc' is not a valid integer value",
                  false},
        StartCase{"DecayNoInteger", "[Software\\Sentrel]\nDelay=x\nLogging=0\n", 10, "X", "0", "8000", "",
                  "0", "0", 8000, 8, Off, RosOff, FohOff, false, "'X' is not a valid integer value",
                  false},  // the box is upper case
        StartCase{"LoggingNeitherOneNorZero", "[Software\\Sentrel]\nLogging=yes\n", 10, "1", "yes", "8000",
                  "", "0", "0", 8000, 8, On, RosOff, FohOff, true, "", true},
        StartCase{"SampleRateBelowRange", "[Software\\Sentrel]\nSample Rate=4000\nBit Rate=b16Bit\n", 10, "1",
                  "1", "4000", "b16Bit", "0", "0", 8000, 16, On, RosOff, FohOff, true, "", true},
        StartCase{"SampleRateAboveRange", "[Software\\Sentrel]\nSample Rate=200000\n", 10, "1", "1", "200000",
                  "", "0", "0", 100000, 8, On, RosOff, FohOff, true, "", true},
        StartCase{"SampleRateNoInteger", "[Software\\Sentrel]\nSample Rate=fast\nROS=1\n", 10, "1", "1",
                  "fast", "b8Bit", "0", "0", 8000, 8, On, RosOff, FohOff, true,
                  "'fast' is not a valid integer value", false},
        StartCase{"OtherBitRate", "[Software\\Sentrel]\nBit Rate=b12Bit\n", 10, "1", "1", "8000", "b12Bit",
                  "0", "0", 8000, 8, On, RosOff, FohOff, true, "", true},
        StartCase{"RecordOnStartupAndFileOnHour", "[Software\\Sentrel]\nROS=1\nFOH=1\n", 10, "1", "1", "8000",
                  "", "1", "1", 8000, 8, On, RosOn, FohOn, true, "", true, true},
        StartCase{"SwitchesNeitherOneNorZero", "[Software\\Sentrel]\nROS=maybe\nFOH=2\n", 10, "1", "1",
                  "8000", "", "maybe", "2", 8000, 8, On, RosOff, FohOff, true, "", true},
        StartCase{"HandEditedBlanks",
                  "[Software\\Sentrel]\n Trigger = 55 \nLogging =\t0\n ROS = 1 \nFOH= 0\n", 55, "1", "0",
                  "8000", "", "1", "0", 8000, 8, Off, RosOn, FohOff, false, "", true, true},
        StartCase{"DamagedStore", "[Software\\Sentrel]\nTrigger=10\ngarbage\n", 10, "1", "1", "8000", "b8Bit",
                  "0", "0", 8000, 8, On, RosOff, FohOff, true, "damaged at line 3", false}));

QString storedValue(const FormFixture &f, const char *name) {
    return SettingsStore(f.seams.settingsPath).readValue(QString::fromUtf16(kSettingsKey), QString::fromUtf8(name));
}

TEST(ExitTest, FirstExitStoresAllSevenValuesAndEndsTheProgram) {
    FormFixture f;
    TForm1 &w = f.make();
    QSignalSpy ended(&w, &TForm1::endApplication);
    w.Exit1Click(w.Exit1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(storedValue(f, "Trigger"), QStringLiteral("10"));
    EXPECT_EQ(storedValue(f, "Delay"), QStringLiteral("1"));
    EXPECT_EQ(storedValue(f, "Logging"), QStringLiteral("1"));
    EXPECT_EQ(storedValue(f, "Sample Rate"), QStringLiteral("8000"));
    EXPECT_EQ(storedValue(f, "Bit Rate"), QString());  // nothing has mirrored the width yet
    EXPECT_EQ(storedValue(f, "ROS"), QStringLiteral("0"));
    EXPECT_EQ(storedValue(f, "FOH"), QStringLiteral("0"));
    EXPECT_TRUE(f.dialogs.errors.isEmpty());
}

TEST(ExitTest, ClosingTheWindowSavesTheFieldsAsTheyStand) {
    FormFixture f;
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nTrigger=20\nLogging=yes\nBit Rate=b16Bit\n"));
    TForm1 &w = f.make();
    w.trackbar1->setPosition(33);
    w.ROS = QStringLiteral("1");
    QSignalSpy ended(&w, &TForm1::endApplication);
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(storedValue(f, "Trigger"), QStringLiteral("33"));
    EXPECT_EQ(storedValue(f, "Logging"), QStringLiteral("yes"));
    EXPECT_EQ(storedValue(f, "Bit Rate"), QStringLiteral("b16Bit"));
    EXPECT_EQ(storedValue(f, "ROS"), QStringLiteral("1"));
}

TEST(ExitTest, ToolbarExitIsTheMenuCommand) {
    FormFixture f;
    TForm1 &w = f.make();
    QSignalSpy ended(&w, &TForm1::endApplication);
    w.BitBtn1->click();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(storedValue(f, "Trigger"), QStringLiteral("10"));
}

TEST(ExitTest, UnusableStoreIsReportedAtStartAndAtExitAndTheProgramStillEnds) {
    FormFixture f;
    f.writeSettings(QString());
    f.seams.settingsPath += QStringLiteral("/inside-a-file.ini");  // its folder is a file
    TForm1 &w = f.make();
    ASSERT_EQ(f.dialogs.errors.size(), 1);  // the first read after the failed probes
    EXPECT_EQ(f.dialogs.errors[0], QStringLiteral("No such file or directory"));
    EXPECT_EQ(w.EditDecay->text(), QStringLiteral("1"));  // the read failed before it
    EXPECT_TRUE(w.btnplay->isEnabled());  // the rest of the start-up was not done

    QSignalSpy ended(&w, &TForm1::endApplication);
    w.Exit1Click(w.Exit1);
    ASSERT_EQ(f.dialogs.errors.size(), 2);
    EXPECT_FALSE(f.dialogs.errors[1].isEmpty());
    EXPECT_EQ(ended.count(), 1);
}

// A first run killed before its exit (no save): the start-up wrote nothing, so the next
// start is a first start again, with the trigger at 10 rather than 1.
TEST(StartupTest, AFirstRunThatNeverReachesItsExitLeavesNoStore) {
    FormFixture f;
    f.make();
    f.form.reset();  // as kill -9 leaves it: no exit ran
    EXPECT_FALSE(QFileInfo::exists(f.seams.settingsPath)) << f.settingsText().toStdString();
    TForm1 &again = f.make();
    EXPECT_EQ(again.trackbar1->position(), 10);
    EXPECT_EQ(again.EditDecay->text(), QStringLiteral("1"));
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
}

// A load reads the settings file once, not once per value: a file of any size costs one
// reading at start-up.
TEST(StartupTest, LoadReadsTheSettingsFileOnce) {
    FormFixture f;
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nTrigger=20\nDelay=2\nLogging=1\nSample Rate=8000\n"
                                   "Bit Rate=b8Bit\nROS=0\nFOH=0\n[Software\\Sentrel\\Trigger]\n"
                                   "[Software\\Sentrel\\Delay]\n[Software\\Sentrel\\Logging]\n"
                                   "[Software\\Sentrel\\Sample Rate]\n[Software\\Sentrel\\ROS]\n"
                                   "[Software\\Sentrel\\FOH]\n"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(f.seams.settingsPath).constData(),
                                  IN_OPEN | IN_MODIFY),
              0);
    TForm1 &w = f.make();
    EXPECT_EQ(w.trackbar1->position(), 20);
    EXPECT_EQ(w.EditDecay->text(), QStringLiteral("2"));
    int opens = 0, writes = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char *p = events; p < events + n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(p);
            opens += (e->mask & IN_OPEN) != 0;
            writes += (e->mask & IN_MODIFY) != 0;
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(writes, 0);  // every probed key was there already
}

// A FIFO or a link to a device as the settings file: start-up reports it and goes on,
// instead of waiting for a writer that never comes or reading without end.
TEST(StartupTest, SettingsThatAreNotAFileAreReportedNotWaitedOn) {
    for (const char *kind : {"fifo", "/dev/zero"}) {
        FormFixture f;
        if (QByteArray(kind) == "fifo") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(f.seams.settingsPath).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QFile::link(QString::fromLatin1(kind), f.seams.settingsPath));
        }
        HangGuard guard(20000, std::string("start-up with the settings file a ") + kind);
        TForm1 &w = f.make();
        ASSERT_FALSE(f.dialogs.errors.isEmpty()) << kind;
        EXPECT_TRUE(f.dialogs.errors[0].contains(QStringLiteral("not a regular file")))
            << f.dialogs.errors[0].toStdString();
        QSignalSpy ended(&w, &TForm1::endApplication);
        w.Exit1Click(w.Exit1);  // the save is refused the same way and the program still ends
        EXPECT_EQ(ended.count(), 1);
        EXPECT_FALSE(QFileInfo(f.seams.settingsPath).isFile()) << kind;
    }
}

TEST(StartupTest, DatesAndNamePartsComeFromTheClock) {
    FormFixture f;
    f.clock.current = QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9));
    TForm1 &w = f.make();
    const QLocale locale;
    EXPECT_EQ(w.Datelbl, QStringLiteral("04") + locale.monthName(3, QLocale::ShortFormat) + QStringLiteral("2026-"));
    EXPECT_EQ(w.Timelbl, QStringLiteral("0705"));
    EXPECT_EQ(w.RecordDateLbl->text(), QStringLiteral("04 ") + locale.monthName(3, QLocale::ShortFormat) + QStringLiteral(" 2026"));
    EXPECT_EQ(w.PlayDateLbl->text(), w.RecordDateLbl->text());
    EXPECT_EQ(w.ProgramStartDate->date(), QDate(2026, 3, 4));
    EXPECT_EQ(w.ProgramEndTime->time(), QTime(7, 5, 9));
    EXPECT_EQ(w.StartupDir, QDir::currentPath());
    EXPECT_EQ(w.HelpFile, QStringLiteral("Sentrel.html"));
    EXPECT_EQ(w.FileNameMode, 0);
}

// Every seam is required: the fixture gives them all, and each one left out is named.
TEST(WindowSeams, EachOneLeftOutIsNamed) {
    FormFixture f;
    EXPECT_TRUE(f.seams.complete()) << f.seams.missing().join(u',').toStdString();
    const struct {
        const char *name;
        void (*clear)(TForm1Seams &);
    } cases[] = {
        {"clock", [](TForm1Seams &s) { s.clock = nullptr; }},
        {"dialogs", [](TForm1Seams &s) { s.dialogs = nullptr; }},
        {"diskSpace", [](TForm1Seams &s) { s.diskSpace = nullptr; }},
        {"captureDevice", [](TForm1Seams &s) { s.captureDevice = nullptr; }},
        {"playbackDevice", [](TForm1Seams &s) { s.playbackDevice = nullptr; }},
        {"desktopLauncher", [](TForm1Seams &s) { s.desktopLauncher = nullptr; }},
        {"formatChooser", [](TForm1Seams &s) { s.formatChooser = nullptr; }},
        {"httpFetcher", [](TForm1Seams &s) { s.httpFetcher = nullptr; }},
        {"mixer", [](TForm1Seams &s) { s.mixer = nullptr; }},
        {"settingsPath", [](TForm1Seams &s) { s.settingsPath.clear(); }},
    };
    QStringList all;
    for (const auto &c : cases) {
        all.append(QLatin1String(c.name));
        TForm1Seams seams = f.seams;
        c.clear(seams);
        EXPECT_FALSE(seams.complete()) << c.name;
        EXPECT_EQ(seams.missing(), QStringList{QLatin1String(c.name)}) << c.name;
    }
    // No data folders is a valid answer (nothing installed), not a missing seam.
    TForm1Seams noData = f.seams;
    noData.dataDirs.clear();
    EXPECT_TRUE(noData.complete());
    EXPECT_EQ(TForm1Seams{}.missing(), all);
}

// A window built without a seam stops the program at once, naming what is missing, instead
// of failing later at the seam's first use.
TEST(WindowSeamsDeathTest, AWindowWithoutASeamIsNotBuilt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FormFixture f;
    f.seams.mixer = nullptr;
    f.seams.formatChooser = nullptr;
    // The dying child removes its own copy of the fixture's folder first: nothing removes
    // it after the death, and every run would leave one behind.
    EXPECT_DEATH(
        {
            f.dir.remove();
            f.make();
        },
        "seams: formatChooser, mixer");
}

}  // namespace
