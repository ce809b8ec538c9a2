// SPDX-License-Identifier: GPL-3.0-or-later
// The uninstaller's dialog on a settings store in a temporary folder: Yes removes exactly
// the recorder's key, twice in a row, Enter at start, the close box, and stores that cannot
// be removed.
#include "support/LockedFolder.h"
#include "support/ProgramRun.h"

#include "shell/SettingsStore.h"
#include "uninstall/Uinstall.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// Drives the uninstall dialog in-process on an ini file in a temporary folder, and the built
// program as a child process for its command line. The form gets the store's path and a callback
// that appends each message to a list. A test clicks or presses a key, then compares the messages,
// the form's state and what is left on disk. Two tests call Uinstall::RemoveSettings directly,
// without a form.
const QString kComplete = QStringLiteral("Sentrel uninstall complete!");
const QString kNothing = QStringLiteral("There are no Sentrel values to uninstall!");
// The key and a subkey with no values of its own: both have to go for the file to count as
// removed.
const QByteArray kStore = "[Software\\Sentrel]\nTrigger=12\nDelay=1\nLogging=1\n\n[Software\\Sentrel\\Delay]\n";

class Uninstaller : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("Sentrel.ini")); }
    // The ASSERT leaves only this helper, not the calling test. The file is closed on return, so
    // the text is on disk before a form looks at it.
    void writeStore(const QByteArray &text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A missing store and an empty one both read as empty here, so the tests of removal ask
    // QFileInfo::exists instead.
    QByteArray storeText() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The callback holds the fixture's address, so a form must not outlive its test. Forms opened
    // in one test share the message list.
    std::unique_ptr<Uinstall::TForm1> open() {
        auto form = std::make_unique<Uinstall::TForm1>(path(), [this](const QString &t) { messages.append(t); });
        form->show();
        return form;
    }
    QTemporaryDir dir;
    QStringList messages;
};

TEST_F(Uninstaller, TheDialogAsDesigned) {
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sentrel Uninstall"));
    EXPECT_EQ(form->size(), QSize(171, 63));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("  Uninstall Sentrel?"));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Yes"));
    EXPECT_EQ(form->Button1->geometry(), QRect(8, 32, 75, 25));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("No"));
    EXPECT_EQ(form->Button2->geometry(), QRect(88, 32, 75, 25));
    // With no default button, what Enter does at start depends on the focus, which
    // EnterAtStartAnswersYes checks.
    EXPECT_FALSE(form->Button1->isDefault());
    EXPECT_FALSE(form->Button2->isDefault());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
}

TEST_F(Uninstaller, TwiceInARowRemovesTheStoreThenFindsNothing) {
    writeStore(kStore);
    auto first = open();
    first->Button1->click();
    EXPECT_EQ(messages, QStringList{kComplete});
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(QFileInfo::exists(path()));

    // A new form on the same path, now without a file. The list still holds the first message, so
    // two are expected.
    auto second = open();
    second->Button1->click();
    EXPECT_EQ(messages, (QStringList{kComplete, kNothing}));
    EXPECT_FALSE(second->isVisible());
}

TEST_F(Uninstaller, EnterAtStartAnswersYes) {
    writeStore(kStore);
    auto form = open();
    // focusWidget names the child that has the focus within the form even when the window is not
    // the active one.
    QWidget *focused = form->focusWidget();
    ASSERT_EQ(focused, form->Button1);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(messages, QStringList{kComplete});
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(Uninstaller, NoAndTheCloseBoxDeleteNothing) {
    writeStore(kStore);
    auto no = open();
    no->Button2->click();
    EXPECT_FALSE(no->isVisible());
    auto closed = open();
    // The spy has to be connected before the close, or it would miss the signal.
    QSignalSpy ended(closed.get(), &Uinstall::TForm1::closed);
    closed->close();
    EXPECT_FALSE(closed->isVisible());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(messages.isEmpty());
    // Comparing the bytes also catches a store that was rewritten, not just one that was deleted.
    EXPECT_EQ(storeText(), kStore);
}

TEST_F(Uninstaller, OnlyTheRecordersKeyGoesFromAStoreThatHoldsMore) {
    writeStore(kStore + "\n[Software\\Other]\nName=kept\n");
    auto form = open();
    form->Button1->click();
    EXPECT_EQ(messages, QStringList{kComplete});
    const QByteArray left = storeText();
    EXPECT_TRUE(left.contains("[Software\\Other]\nName=kept")) << left.toStdString();
    // The subkey's group name contains the word too, so a leftover [Software\Sentrel\Delay] fails
    // here.
    EXPECT_FALSE(left.contains("Sentrel")) << left.toStdString();
}

// The title bar of a 171-pixel tool window holds the close box and margins beside the
// title; the title must fit the rest in the window's own font and in the desktop's.
TEST_F(Uninstaller, TheTitleFitsItsTitleBar) {
    auto form = open();
    for (const QFont &font :
         {form->font(), QApplication::font(), QApplication::font("QMdiSubWindowTitleBar")}) {
        QFont titleFont = font;
        titleFont.setBold(true);
        // 50 pixels are set aside for the close box and margins: a form 171 wide leaves 121 for
        // the bold title.
        EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(form->windowTitle()), form->width() - 50)
            << titleFont.family().toStdString() << " " << titleFont.pointSizeF();
    }
}

TEST_F(Uninstaller, EscapeAnswersNo) {
    writeStore(kStore);
    auto form = open();
    QSignalSpy ended(form.get(), &Uinstall::TForm1::closed);
    // The key goes to the focused button, which is Yes at start, so Escape must mean No whatever
    // has the focus.
    QTest::keyClick(form->focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(form->failed());
    EXPECT_EQ(storeText(), kStore);
}

// The store's own folder ("Sentrel", as in ~/.config/Sentrel) goes with it when nothing else
// is in it; a folder with anything else in it, or of another name, stays.
TEST_F(Uninstaller, TheStoresEmptyFolderGoesWithIt) {
    struct Case {
        const char *folder;     // the store's folder, below a case folder of its own
        const char *otherFile;  // nullptr: none
        bool folderStays;
    };
    int n = 0;
    for (const Case &c : {Case{"Sentrel", nullptr, false}, Case{"Settings", nullptr, true},
                          Case{"Sentrel", "notes.txt", true}}) {
        SCOPED_TRACE(std::string(c.folder) + (c.otherFile ? " with another file" : ""));
        // The number keeps the cases apart: case1/Sentrel and case3/Sentrel would otherwise be the
        // same folder.
        const QString folder =
            dir.filePath(QStringLiteral("case%1/").arg(++n) + QString::fromLatin1(c.folder));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/Sentrel.ini");
        // The store object is a temporary, gone at the end of the statement, before the removal
        // begins.
        SettingsStore(file).writeValue(QString::fromUtf16(kSettingsKey), QStringLiteral("ROS"),
                                       QStringLiteral("0"));
        if (c.otherFile) {
            QFile other(folder + u'/' + QString::fromLatin1(c.otherFile));
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        }
        // Starts as true, so the check below passes only if RemoveSettings clears it on success.
        bool failed = true;
        EXPECT_EQ(Uinstall::RemoveSettings(file, &failed), kComplete);
        EXPECT_FALSE(failed);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(QFileInfo::exists(folder), c.folderStays);
    }
}

TEST_F(Uninstaller, AStoreThatCannotBeRemovedIsReportedAndStays) {
    writeStore(kStore);
    // Locked only after the store is written, since the lock is meant to stop changes in the
    // folder.
    const bool locked = lockFolder(dir.path());
    if (!locked) {
        unlockFolder(dir.path());
        GTEST_SKIP() << "this file system lets every change through";
    }
    auto form = open();
    form->Button1->click();
    // Unlocked before the checks: a failed ASSERT leaves the test at once, and the temporary
    // folder could not then be cleaned up.
    unlockFolder(dir.path());
    EXPECT_TRUE(form->failed());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Sentrel could not be uninstalled"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(path())) << messages[0].toStdString();
    EXPECT_EQ(storeText(), kStore);
}

TEST_F(Uninstaller, ADamagedStoreIsReportedAndLeftAlone) {
    // The group's header lacks its closing bracket. The answer must be a failure, not the message
    // that there is nothing to uninstall.
    const QByteArray damaged = "[Software\\Sentrel\nTrigger=12\n";
    writeStore(damaged);
    auto form = open();
    form->Button1->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Sentrel could not be uninstalled"))) << messages[0].toStdString();
    EXPECT_TRUE(form->failed());
    EXPECT_EQ(storeText(), damaged);
}

// The program itself, with no display at all: its command line is read before any window.
struct CliCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    QStringList args;
    int exitCode;
    const char *outHas;
    const char *errHas;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CliCase.
void PrintTo(const CliCase &c, std::ostream *os) {
    *os << c.name;
}

class UninstallCommandLine : public ::testing::TestWithParam<CliCase> {};

TEST_P(UninstallCommandLine, AnswersWithoutADisplay) {
    const CliCase &c = GetParam();
    // If SENTREL_BINARY_DIR is unset, the path becomes /bin/sentrel-uninstall, outside the build.
    const programrun::Result r =
        programrun::run(qEnvironmentVariable("SENTREL_BINARY_DIR") + QStringLiteral("/bin/sentrel-uninstall"),
                        c.args, programrun::withoutDisplay());
    // The exit code and output mean something only for a process that started and ended.
    ASSERT_TRUE(r.started);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.outHas))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errHas))) << r.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UninstallCommandLine,
    ::testing::Values(CliCase{"Help", {"--help"}, 0, "Usage: sentrel-uninstall", ""},
                      CliCase{"Version", {"--version"}, 0, "sentrel-uninstall 2.0\n", ""},
                      CliCase{"Unknown", {"--bogus"}, 2, "", "unknown argument: --bogus"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Uninstaller, TheStoreIsFoundByTheRecordersRule) {
    // SettingsFilePath is the function the recorder's start-up uses.
    qputenv("SENTREL_SETTINGS", path().toUtf8());
    // The variable is set first, so this write and the removal below resolve to the same file.
    SettingsStore(SettingsFilePath()).writeValue(QString::fromUtf16(kSettingsKey), QStringLiteral("ROS"), "0");
    EXPECT_EQ(Uinstall::RemoveSettings(SettingsFilePath()), kComplete);
    // The environment belongs to the whole process: left set, it would point later tests at a
    // deleted folder.
    qunsetenv("SENTREL_SETTINGS");
    EXPECT_FALSE(QFileInfo::exists(path()));
}

}  // namespace
