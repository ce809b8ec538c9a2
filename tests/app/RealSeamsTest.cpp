// SPDX-License-Identifier: GPL-3.0-or-later
// The seams that main() wires: the Qt file dialog as the commands use it, and the desktop
// launcher's hand-over to the desktop's handler.
#include "app/QtDialogs.h"
#include "devices/QtDesktopLauncher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The save dialog leaves the overwrite question to the command that asks it ("Are you sure
// you want to overwrite this file?"): choosing an existing file returns it at once.
TEST(QtDialogsTest, SaveDialogAsksNoOverwriteQuestionOfItsOwn) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.wav"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    QStringList questions;
    int tries = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                questions << box->text();
                if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            } else if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
                // As a user would: type the name into the name box (which may already have
                // the focus, where selectFile leaves it alone) and press Save; again on the
                // next round while the dialog is still open.
                ++tries;
                auto *nameBox = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (nameBox) {
                    nameBox->setFocus();
                    nameBox->selectAll();
                    QTest::keyClicks(nameBox, QFileInfo(existing).fileName());
                } else {
                    dialog->selectFile(existing);
                }
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    driver.start();
    QTimer::singleShot(15000, [] {  // a dialog left open must not hang the test
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
    });
    QtDialogs dialogs;
    const QString name = dialogs.saveFileName(
        {QStringLiteral("Save Wave File As"), QStringLiteral("Wave files (*.wav)"), dir.path()});
    driver.stop();
    EXPECT_GE(tries, 1);
    EXPECT_EQ(QFileInfo(name).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
}

// Receives what the launcher hands to the desktop for file addresses.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// A relative file name reaches the desktop as the file's absolute address, never as
// "file:name.log", which a browser takes for a web address.
TEST(QtDesktopLauncherTest, FilesGoOutWithTheirAbsolutePath) {
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QFile(QStringLiteral("15Dec2026-121137.log")).open(QIODevice::WriteOnly);
    QFile(QStringLiteral("ab:cd.log")).open(QIODevice::WriteOnly);  // looks like an address
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    // With no xdg-open on PATH the launcher hands the address to Qt, where the catcher sees it.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    QtDesktopLauncher launcher;
    launcher.openDocument(QStringLiteral("15Dec2026-121137.log"));
    launcher.openDocument(QStringLiteral("ab:cd.log"));
    launcher.openDocument(QStringLiteral("not-yet-there.log"));
    qputenv("PATH", oldPath);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDir::setCurrent(old);
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(base + QStringLiteral("/15Dec2026-121137.log")));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(base + QStringLiteral("/ab:cd.log")));
    EXPECT_EQ(catcher.urls[2], QUrl::fromLocalFile(base + QStringLiteral("/not-yet-there.log")));
}

}  // namespace

#include "RealSeamsTest.moc"
