// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop commands through the main window with a launcher that records what it is
// asked to start: each command's program and arguments, the warnings, the web site
// question, the about box and its mail links, and the hints that name the programs.
#include "support/FormFixture.h"

#include "desktop/ui/Unit2.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The site address ends in a slash on purpose, since the window has to drop it before it builds
// other addresses. The quotes around "play back" show that a stored command is split into words
// with quoting respected. The sound editor is /bin/sh because a sound editor that cannot be found
// is refused with a warning, while "mixer" need not exist.
const QString kSettings = QStringLiteral(
    "[Software\\Sentrel]\n"
    "SiteAddress=https://radio.example.net/\n"
    "Recording Control=mixer --page rec\n"
    "Playback Control=mixer --page \"play back\"\n"
    "Sound Editor=\"/bin/sh\" -x\n");

// The working directory belongs to the whole process, and several tests move it to try relative
// names and the startup folder. It is therefore saved before each test and put back after, or one
// test's folder would leak into the next.
class DesktopCommands : public ::testing::Test {
protected:
    void SetUp() override { m_oldDir = QDir::currentPath(); }
    void TearDown() override {
        // The window is destroyed before the working directory changes back, so it does not live
        // on in a folder it was not started in.
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    // Settings are written before the window is made, because the window has its addresses and
    // hints from them as soon as it exists. An empty string writes nothing, so it gives the
    // defaults only when no settings file is left from an earlier call. The returned window
    // belongs to f.form and is gone after f.form.reset().
    TForm1 &make(const QString &settings = kSettings) {
        if (!settings.isEmpty())
            f.writeSettings(settings);
        TForm1 &w = f.make();
        // This is an EXPECT because the fatal ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
        return w;
    }
    FormFixture f;

private:
    QString m_oldDir;
};

TEST_F(DesktopCommands, MenuItemsShortcutsAndToolbarButtonsStartTheStoredPrograms) {
    TForm1 &w = make();
    // The space in the file name shows that the path is passed as one argument and is not split
    // again with the command.
    w.EditPlayFilename->setText(f.dir.filePath(QStringLiteral("rec one.wav")));
    w.Timer4Timer(w.Timer4);  // enables the sound-editor command once a playback file is shown
    // A disabled action ignores trigger(), so without this check the Playback File case would fail
    // only as a missing start.
    ASSERT_TRUE(w.PlaybackFile1->isEnabled());
    const QStringList rec{QStringLiteral("mixer"), QStringLiteral("--page"), QStringLiteral("rec")};
    const QStringList play{QStringLiteral("mixer"), QStringLiteral("--page"), QStringLiteral("play back")};
    const QStringList edit{QStringLiteral("/bin/sh"), QStringLiteral("-x"), f.dir.filePath(QStringLiteral("rec one.wav"))};
    // Each command is reached twice, by its menu item and by its toolbar button, and both must
    // give the same program and arguments.
    struct Case {
        const char *name;
        std::function<void()> run;
        QStringList program;
    } cases[] = {
        {"Recording Control item", [&] { w.Recording1->trigger(); }, rec},
        {"record settings button", [&] { w.SpeedButton2->click(); }, rec},
        {"Playback Control item", [&] { w.Playback1->trigger(); }, play},
        {"playback settings button", [&] { w.SpeedButton1->click(); }, play},
        {"Playback File item", [&] { w.PlaybackFile1->trigger(); }, edit},
        {"sound editor button", [&] { w.SpeedButton4->click(); }, edit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts are cleared for each case, so a size of 1 means exactly one start from this
        // trigger. Messages are not cleared, so a warning from one case also fails those after it.
        f.launcher.programs.clear();
        c.run();
        ASSERT_EQ(f.launcher.programs.size(), 1);
        EXPECT_EQ(f.launcher.programs.first(), c.program);
        EXPECT_TRUE(f.launcher.documents.isEmpty());
        EXPECT_TRUE(f.dialogs.messages.isEmpty());
    }
    EXPECT_EQ(w.Recording1->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(w.Playback1->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(w.PlaybackFile1->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(w.Help1->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(w.Upgrade1->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(w.VisitSentrelWebsite1->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(w.About2->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(DesktopCommands, WithoutStoredProgramsTheVolumeControlOpensOnItsPages) {
    TForm1 &w = make(QString());
    w.Recording1Click(w.Recording1);
    w.Playback1Click(w.Playback1);
    ASSERT_EQ(f.launcher.programs.size(), 2);
    // Recording must open tab 2 and playback tab 1. The order of the list is the order of the two
    // calls above.
    EXPECT_EQ(f.launcher.programs[0], (QStringList{QStringLiteral("pavucontrol"), QStringLiteral("--tab=2")}));
    EXPECT_EQ(f.launcher.programs[1], (QStringList{QStringLiteral("pavucontrol"), QStringLiteral("--tab=1")}));
}

TEST_F(DesktopCommands, TheSoundEditorGetsTheAbsolutePathSoNoFileNameReadsAsAnOption) {
    // The relative name below is resolved against this folder, so it has to be current before the
    // command runs.
    ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
    TForm1 &w = make();
    // The file is not created: the path is made absolute from the name alone. In a folder /tmp/t,
    // "--help.wav" becomes "/tmp/t/--help.wav", which starts with a slash and cannot be taken for
    // an option.
    w.EditPlayFilename->setText(QStringLiteral("--help.wav"));
    w.PlaybackFile1Click(w.PlaybackFile1);
    ASSERT_EQ(f.launcher.programs.size(), 1);
    EXPECT_EQ(f.launcher.programs.first().last(), QDir(f.dir.path()).absoluteFilePath(QStringLiteral("--help.wav")));
}

TEST_F(DesktopCommands, AMissingSoundEditorIsNamedInTheWarningAndNothingStarts) {
    TForm1 &w = make(QStringLiteral("[Software\\Sentrel]\nSound Editor=sentrel-no-such-editor --x\n"));
    w.EditPlayFilename->setText(f.dir.filePath(QStringLiteral("a.wav")));
    w.PlaybackFile1Click(w.PlaybackFile1);
    EXPECT_TRUE(f.launcher.programs.isEmpty());
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    // The name appears twice and without "--x", so the warning is built from the program part of
    // the command and not from the whole stored value.
    EXPECT_EQ(f.dialogs.messages[0].text,
              QStringLiteral("Cannot find sentrel-no-such-editor, Check to see if you have sentrel-no-such-editor "
                             "installed on your system (see the troubleshooting/FAQ section in the help file for "
                             "more info), it may also have been moved or deleted!"));
    EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Warning);
    EXPECT_EQ(f.dialogs.messages[0].buttons, MsgButtons::Ok);
}

TEST_F(DesktopCommands, HelpOpensThePageFromTheStartupFolderOrTheInstalledCopy) {
    QTemporaryDir startup, data;
    // The startup folder is empty at first, which leaves the installed copy as the only page to
    // find.
    ASSERT_TRUE(QDir::setCurrent(startup.path()));
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("sentrel/help")));
    const QString installed = data.filePath(QStringLiteral("sentrel/help/Sentrel.html"));
    QFile(installed).open(QIODevice::WriteOnly);
    // Pointing the data folders at a temporary one before the window is made keeps the result
    // apart from what is installed on the machine.
    f.seams.dataDirs = {data.path()};
    TForm1 &w = make();
    w.Help1->trigger();
    EXPECT_EQ(f.launcher.documents, QStringList{installed});

    // The page is added while the window is already open. Finding it shows that the search runs
    // again for each Help command, and that the startup folder wins although the installed copy
    // still exists.
    const QString local = QDir(startup.path()).absoluteFilePath(QStringLiteral("Sentrel.html"));
    QFile(local).open(QIODevice::WriteOnly);
    w.Help1Click(w.Help1);
    EXPECT_EQ(f.launcher.documents, (QStringList{installed, local}));
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

TEST_F(DesktopCommands, AMissingHelpPageIsNamedInTheWarning) {
    QTemporaryDir startup;
    ASSERT_TRUE(QDir::setCurrent(startup.path()));
    TForm1 &w = make();
    w.Help1Click(w.Help1);
    EXPECT_TRUE(f.launcher.documents.isEmpty());
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_EQ(f.dialogs.messages[0].text, QStringLiteral("Cannot find the Sentrel.html Help file. Check to see if the "
                                                         "file exists, it may have been moved or deleted!"));
    EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Warning);
}

TEST_F(DesktopCommands, TheWebSiteOpensOnceOnYesAndNotAtAllOnNo) {
    TForm1 &w = make();
    w.VisitSentrelWebsite1->trigger();  // the fake answers No
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    EXPECT_EQ(f.dialogs.messages[0].text, QStringLiteral("Are you sure you want to visit the Sentrel Web Site now?"));
    EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Information);
    EXPECT_EQ(f.dialogs.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(f.launcher.documents.isEmpty());
    EXPECT_TRUE(f.launcher.programs.isEmpty());

    // The queued answer is used up by the next question. The list of documents was empty after the
    // No, so one entry at the end means the Yes opened the site once.
    f.dialogs.answers.enqueue(MsgResult::Yes);
    w.VisitSentrelWebsite1Click(w.VisitSentrelWebsite1);
    EXPECT_EQ(f.launcher.documents, QStringList{QStringLiteral("https://radio.example.net")});
}

TEST_F(DesktopCommands, TheStoredSiteAddressGivesTheUpdateAndDownloadAddresses) {
    TForm1 &w = make();
    // The stored address has a trailing slash and this one has none. Were it kept, the paths added
    // below would begin with "//download".
    EXPECT_EQ(w.website, QStringLiteral("https://radio.example.net"));
    EXPECT_EQ(w.updatepath, QStringLiteral("https://radio.example.net/download/version.txt"));
    EXPECT_EQ(w.downloadpath, QStringLiteral("https://radio.example.net/download/"));
}

TEST_F(DesktopCommands, HintsNameTheProgramsThatPlayThePart) {
    TForm1 &w = make();
    // The hint shows the file name of the program only: "/bin/sh" with the argument -x becomes
    // "sh".
    EXPECT_EQ(w.SpeedButton4->toolTip(), QStringLiteral("Edit file in playback window using sh"));
    EXPECT_EQ(w.editham->toolTip(), QStringLiteral("Edit Amateur Prefix List in the text editor"));
    EXPECT_EQ(w.editmylist->toolTip(), QStringLiteral("Edit My List in the text editor"));
    // From here on w refers to a destroyed window and must not be used.
    f.form.reset();
    // The file has to be removed by hand, since make() with an empty string leaves the earlier
    // settings in place and the second window would read them again.
    QFile::remove(f.seams.settingsPath);
    TForm1 &plain = make(QString());
    EXPECT_EQ(plain.SpeedButton4->toolTip(), QStringLiteral("Edit file in playback window using audacity"));
    EXPECT_EQ(plain.editham->toolTip(), QStringLiteral("Edit Amateur Prefix List in the text editor"));
}

TEST_F(DesktopCommands, TheAboutBoxIsNotModalAndItsLabelsOpenTheSiteAndMail) {
    TForm1 &w = make();
    TAboutBox about(&f.dialogs, &f.launcher);
    // The box lives on this test's stack while the window lives until TearDown, so the pointer is
    // set back to null at the end, before the box is destroyed.
    w.AboutBox = &about;
    w.show();
    w.About2->trigger();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w.isEnabled());
    // The box was constructed without any address, so the text comes from the window, which fills
    // it in by the time the box is shown.
    EXPECT_EQ(about.Label4->text(), QStringLiteral("https://radio.example.net"));

    // Calling the signal directly stands in for a mouse click on the label.
    about.Label4->clicked();
    about.EmailLbl->clicked();
    about.Label5->clicked();
    EXPECT_EQ(f.launcher.documents,
              (QStringList{QStringLiteral("https://radio.example.net"),
                           QStringLiteral("mailto:author@sentrel.example.org?subject=Sentrel&body="),
                           QStringLiteral("mailto:bugs@sentrel.example.org?subject=Sentrel%20Bugs&body=")}));
    // A second About while open keeps the one box.
    w.About2Click(w.About2);
    EXPECT_TRUE(about.isVisible());
    about.OKButton->click();
    EXPECT_FALSE(about.isVisible());
    // The box must open again after its button closed it: closing hides the same object and does
    // not delete it, which would be fatal for one on the stack.
    w.About2Click(w.About2);
    EXPECT_TRUE(about.isVisible());
    about.close();
    EXPECT_FALSE(about.isVisible());
    w.AboutBox = nullptr;
}

}  // namespace
