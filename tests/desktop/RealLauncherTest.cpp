// The sound-editor and volume-control commands through the real launcher: a stand-in
// program on PATH writes down the arguments it was given, one per NUL-terminated record.
// A file name that a shell would take apart must arrive whole and unchanged.
#include "support/FormFixture.h"

#include "platform/QtDesktopLauncher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QStringList waitForArguments(const QString &path) {
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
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
        const QString standIn = bin.filePath(QStringLiteral("sentrel-standin"));
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes the arguments to the file named in its environment, then renames it into
        // place so that the test never reads half a list.
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$SENTREL_STANDIN_OUT.part\"\n"
                     "mv \"$SENTREL_STANDIN_OUT.part\" \"$SENTREL_STANDIN_OUT\"\n");
        script.close();
        QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", bin.path().toUtf8() + ':' + m_oldPath);
        f.seams.desktopLauncher = &launcher;
    }
    void TearDown() override {
        f.form.reset();
        qputenv("PATH", m_oldPath);
        qunsetenv("SENTREL_STANDIN_OUT");
        QDir::setCurrent(m_oldDir);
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

}  // namespace
