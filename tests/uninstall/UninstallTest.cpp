// The uninstaller's dialog on a settings store in a temporary folder: Yes removes exactly
// the recorder's key, twice in a row, Enter at start, the close box, and stores that cannot
// be removed.
#include "support/LockedFolder.h"

#include "shell/SettingsStore.h"
#include "uninstall/Uinstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kComplete = QStringLiteral("Sentrel uninstall complete!");
const QString kNothing = QStringLiteral("There are no Sentrel values to uninstall!");
const QByteArray kStore = "[Software\\Sentrel]\nTrigger=12\nDelay=1\nLogging=1\n\n[Software\\Sentrel\\Delay]\n";

class Uninstaller : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("Sentrel.ini")); }
    void writeStore(const QByteArray &text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray storeText() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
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
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Sentrel Uninstall Utility"));
    EXPECT_EQ(form->size(), QSize(171, 63));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("  Uninstall Sentrel?"));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("Yes"));
    EXPECT_EQ(form->Button1->geometry(), QRect(8, 32, 75, 25));
    EXPECT_EQ(form->Button2->text(), QStringLiteral("No"));
    EXPECT_EQ(form->Button2->geometry(), QRect(88, 32, 75, 25));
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

    auto second = open();
    second->Button1->click();
    EXPECT_EQ(messages, (QStringList{kComplete, kNothing}));
    EXPECT_FALSE(second->isVisible());
}

TEST_F(Uninstaller, EnterAtStartAnswersYes) {
    writeStore(kStore);
    auto form = open();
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
    QSignalSpy ended(closed.get(), &Uinstall::TForm1::closed);
    closed->close();
    EXPECT_FALSE(closed->isVisible());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(storeText(), kStore);
}

TEST_F(Uninstaller, OnlyTheRecordersKeyGoesFromAStoreThatHoldsMore) {
    writeStore(kStore + "\n[Software\\Other]\nName=kept\n");
    auto form = open();
    form->Button1->click();
    EXPECT_EQ(messages, QStringList{kComplete});
    const QByteArray left = storeText();
    EXPECT_TRUE(left.contains("[Software\\Other]\nName=kept")) << left.toStdString();
    EXPECT_FALSE(left.contains("Sentrel")) << left.toStdString();
}

TEST_F(Uninstaller, AStoreThatCannotBeRemovedIsReportedAndStays) {
    writeStore(kStore);
    const bool locked = lockFolder(dir.path());
    if (!locked) {
        unlockFolder(dir.path());
        GTEST_SKIP() << "this file system lets every change through";
    }
    auto form = open();
    form->Button1->click();
    unlockFolder(dir.path());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Sentrel could not be uninstalled"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(path())) << messages[0].toStdString();
    EXPECT_EQ(storeText(), kStore);
}

TEST_F(Uninstaller, ADamagedStoreIsReportedAndLeftAlone) {
    const QByteArray damaged = "[Software\\Sentrel\nTrigger=12\n";
    writeStore(damaged);
    auto form = open();
    form->Button1->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Sentrel could not be uninstalled"))) << messages[0].toStdString();
    EXPECT_EQ(storeText(), damaged);
}

TEST_F(Uninstaller, TheStoreIsFoundByTheRecordersRule) {
    // SettingsFilePath is the function the recorder's start-up uses.
    qputenv("SENTREL_SETTINGS", path().toUtf8());
    SettingsStore(SettingsFilePath()).writeValue(QString::fromUtf16(kSettingsKey), QStringLiteral("ROS"), "0");
    EXPECT_EQ(Uinstall::RemoveSettings(SettingsFilePath()), kComplete);
    qunsetenv("SENTREL_SETTINGS");
    EXPECT_FALSE(QFileInfo::exists(path()));
}

}  // namespace
