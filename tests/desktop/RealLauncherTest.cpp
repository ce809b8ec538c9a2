// SPDX-License-Identifier: GPL-3.0-or-later
// The sound-editor and volume-control commands and the text editor through the real
// launcher: a stand-in program on PATH writes down the arguments it was given, one per
// NUL-terminated record, and so does a stand-in for the desktop's handler (xdg-open). A file
// name that a shell would take apart must arrive whole and unchanged.
#include "support/Events.h"
#include "support/FormFixture.h"

#include "devices/QtDesktopLauncher.h"

#include <QCoreApplication>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <iterator>
#include <gtest/gtest.h>

namespace {

QStringList waitForArguments(const QString &path) {
    runEventsUntil([&] { return QFileInfo::exists(path); }, 20000, 20);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<nothing recorded>")};
    QStringList args;
    for (const QByteArray &a : f.readAll().split('\0'))
        args.append(QString::fromUtf8(a));
    args.removeLast();  // after the last NUL
    return args;
}

class RealLauncher : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        m_oldPath = qgetenv("PATH");
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        // The programs the commands name, and the desktop's handler, found on PATH as the
        // launcher looks for it.
        ASSERT_TRUE(writeStandIn(QStringLiteral("sentrel-standin"), "SENTREL_STANDIN_OUT"));
        ASSERT_TRUE(writeStandIn(QStringLiteral("xdg-open"), "SENTREL_DESKTOP_OUT"));
        qputenv("PATH", bin.path().toUtf8() + ':' + m_oldPath);
        f.seams.desktopLauncher = &launcher;
    }
    void TearDown() override {
        f.form.reset();
        qputenv("PATH", m_oldPath);
        qunsetenv("SENTREL_STANDIN_OUT");
        qunsetenv("SENTREL_DESKTOP_OUT");
        QDir::setCurrent(m_oldDir);
    }
    // A program in `bin` that writes its arguments to the file named by the environment
    // variable `out`, then renames it into place so that the test never reads half a list.
    bool writeStandIn(const QString &name, const QByteArray &out) {
        const QString path = bin.filePath(name);
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$" + out + ".part\"\n"
                     "mv \"$" + out + ".part\" \"$" + out + "\"\n");
        script.close();
        return QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir bin, work;
    QtDesktopLauncher launcher;
    FormFixture f;

private:
    QString m_oldDir;
    QByteArray m_oldPath;
};

TEST_F(RealLauncher, AFileNameWithShellCharactersArrivesAsOneUntouchedArgument) {
    const QString name = QStringLiteral("it's a \"test\"; $(touch pwned) `id` & more *.wav");
    const QString path = QDir(work.path()).absoluteFilePath(name);
    QFile(path).open(QIODevice::WriteOnly);
    const QString out = work.filePath(QStringLiteral("editor-args"));
    qputenv("SENTREL_STANDIN_OUT", out.toUtf8());
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nSound Editor=sentrel-standin --first \"two words\"\n"));
    TForm1 &w = f.make();
    w.EditPlayFilename->setText(path);
    w.PlaybackFile1Click(w.PlaybackFile1);
    ASSERT_TRUE(f.dialogs.messages.isEmpty());
    EXPECT_EQ(waitForArguments(out), (QStringList{QStringLiteral("--first"), QStringLiteral("two words"), path}));
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("pwned"))));
}

TEST_F(RealLauncher, TheVolumeControlStartsWithItsStoredArguments) {
    const QString out = work.filePath(QStringLiteral("mixer-args"));
    qputenv("SENTREL_STANDIN_OUT", out.toUtf8());
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nRecording Control=sentrel-standin --tab=2 \"a;b\"\n"));
    TForm1 &w = f.make();
    w.SpeedButton2->click();
    EXPECT_EQ(waitForArguments(out), (QStringList{QStringLiteral("--tab=2"), QStringLiteral("a;b")}));
}

// The text editor's command as main() gives it to the launcher: split like a shell word
// list and never run through a shell, with the file as the last argument. A command that is
// empty, names no program or names one that cannot be started opens the file with the
// desktop's handler instead.
TEST_F(RealLauncher, ATextFileOpensInTheEditorCommandOrElseWithTheDesktopsHandler) {
    const QString file = QDir(work.path()).absoluteFilePath(QStringLiteral("calls; $(touch pwned).log"));
    QFile(file).open(QIODevice::WriteOnly);
    const QStringList toDesktop{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)};
    struct Case {
        const char *command;
        QStringList editorArgs;  // empty: the desktop's handler opens the file
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"\"\" --new-window", {}},                     // names no program
        {"\"sentrel-standin --x", {}},                 // an unclosed quote
        {"no-such-editor-anywhere --new-window", {}},  // cannot be started
        {"sentrel-standin; touch pwned", {}},          // "sentrel-standin;" is no program
        {"sentrel-standin --new-window \"two words\"",
         {QStringLiteral("--new-window"), QStringLiteral("two words"), file}},
    };
    QStringList notExpected;  // outputs that must stay absent
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const QString editorOut = work.filePath(QStringLiteral("editor-%1").arg(i));
        const QString desktopOut = work.filePath(QStringLiteral("desktop-%1").arg(i));
        qputenv("SENTREL_STANDIN_OUT", editorOut.toUtf8());
        qputenv("SENTREL_DESKTOP_OUT", desktopOut.toUtf8());
        QtDesktopLauncher editorLauncher(QString::fromUtf8(c.command));
        editorLauncher.openTextFile(file);
        if (c.editorArgs.isEmpty()) {
            EXPECT_EQ(waitForArguments(desktopOut), toDesktop) << c.command;
            notExpected << editorOut;
        } else {
            EXPECT_EQ(waitForArguments(editorOut), c.editorArgs) << c.command;
            notExpected << desktopOut;
        }
    }
    QThread::msleep(300);  // time for a wrongly started second program to write
    for (const QString &out : notExpected)
        EXPECT_FALSE(QFileInfo::exists(out)) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("pwned"))));
}

// With neither the volume control nor the desktop's opener on PATH, each command says which
// program is missing and which Debian package has it, and starts nothing.
TEST(MissingPrograms, EachCommandNamesTheProgramAndItsPackage) {
    QTemporaryDir emptyBin, work;
    const QByteArray oldPath = qgetenv("PATH");
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    for (const char *name : {"Sentrel.html", "prefix.txt", "mylist.txt"}) {
        QFile file(work.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qputenv("PATH", emptyBin.path().toUtf8());
    {
        QtDesktopLauncher launcher;  // no text editor command: lists open with xdg-open
        FormFixture f;
        f.seams.desktopLauncher = &launcher;
        TForm1 &w = f.make();
        struct Case {
            const char *command;
            QAction *action;
            const char *program;
            const char *package;
        };
        const Case cases[] = {
            {"F7", w.Recording1, "pavucontrol", "pavucontrol"},
            {"F8", w.Playback1, "pavucontrol", "pavucontrol"},
            {"Ctrl+P", w.AmateurList1, "xdg-open", "xdg-utils"},
            {"Ctrl+M", w.MyList2, "xdg-open", "xdg-utils"},
            {"F9", w.Help1, "xdg-open", "xdg-utils"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.command);
            f.dialogs.messages.clear();
            c.action->trigger();
            ASSERT_EQ(f.dialogs.messages.size(), 1);
            const QString text = f.dialogs.messages[0].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot find %1 ").arg(QLatin1String(c.program))))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Debian package \"%1\"").arg(QLatin1String(c.package))))
                << text.toStdString();
            EXPECT_EQ(f.dialogs.messages[0].type, MsgType::Warning);
        }
        // With a text editor that is there, the lists need no opener.
        QtDesktopLauncher withEditor(QStringLiteral("/bin/true"));
        EXPECT_EQ(withEditor.missingTextOpener(), QString());
        EXPECT_EQ(withEditor.missingOpener(), QStringLiteral("xdg-open"));
        f.form.reset();
    }
    qputenv("PATH", oldPath);
    QDir::setCurrent(oldDir);
}

}  // namespace
