// SPDX-License-Identifier: GPL-3.0-or-later
// Handlers of the desktop tools, help, web site, update check and the about box. Programs
// are started from argument lists through the launcher, never through a shell.
#include "app/Unit1.h"

#include "desktop/DesktopSettings.h"
#include "desktop/VersionCheck.h"
#include "desktop/ui/Unit2.h"
#include "platform/DesktopLauncher.h"
#include "platform/HttpFetcher.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>

namespace {

// The stored command with an argument added, started without waiting. The volume control
// is started untested, as the command promises nothing when it cannot be.
void startCommand(DesktopLauncher &launcher, const QString &command, const QStringList &extra = {}) {
    const ProgramCommand c = SplitCommand(command);
    if (c.program.isEmpty())
        return;
    launcher.startProgram(c.program, c.arguments + extra);
}

// The volume control, or a message saying which program is missing and where it comes from.
void startVolumeControl(Dialogs &dialogs, DesktopLauncher &launcher, const QString &command) {
    const ProgramCommand c = SplitCommand(command);
    if (!c.program.isEmpty() && !launcher.canStart(c.program)) {
        dialogs.messageBox(MissingProgramText(c.program, QStringLiteral("the volume control")), {},
                           MsgType::Warning, MsgButtons::Ok);
        return;
    }
    startCommand(launcher, command);
}

}  // namespace

void TForm1::ApplyDesktopSettings() {
    Desktop = ReadDesktopSettings(Settings);
    website = Desktop.siteAddress;
    updatepath = Desktop.siteAddress + QStringLiteral("/download/version.txt");
    downloadpath = Desktop.siteAddress + QStringLiteral("/download/");
    const QString editor = ProgramName(Desktop.soundEditor, QStringLiteral("the sound editor"));
    SpeedButton4->setToolTip(QStringLiteral("Edit file in playback window using ") + editor);
    // The lists open with the desktop's handler for text files, whichever editor that is.
    editham->setToolTip(QStringLiteral("Edit Amateur Prefix List in the text editor"));
    editmylist->setToolTip(QStringLiteral("Edit My List in the text editor"));
}

void TForm1::Recording1Click(QObject *) {
    startVolumeControl(*Seams.dialogs, *Seams.desktopLauncher, Desktop.recordingControl);
}
void TForm1::SpeedButton2Click(QObject *Sender) { Recording1Click(Sender); }
void TForm1::Playback1Click(QObject *) {
    startVolumeControl(*Seams.dialogs, *Seams.desktopLauncher, Desktop.playbackControl);
}
void TForm1::SpeedButton1Click(QObject *Sender) { Playback1Click(Sender); }

void TForm1::PlaybackFile1Click(QObject *) {
    const ProgramCommand c = SplitCommand(Desktop.soundEditor);
    if (FindProgram(c.program).isEmpty()) {
        const QString name = ProgramName(Desktop.soundEditor, QStringLiteral("the sound editor"));
        Seams.dialogs->messageBox(
            QStringLiteral("Cannot find %1, Check to see if you have %1 installed on your system (see the "
                           "troubleshooting/FAQ section in the help file for more info), it may also have been "
                           "moved or deleted!")
                .arg(name),
            {}, MsgType::Warning, MsgButtons::Ok);
        return;
    }
    // An absolute path: a file name that begins with "-" can never read as an option.
    const QString file = EditPlayFilename->text();
    startCommand(*Seams.desktopLauncher, Desktop.soundEditor,
                 {file.isEmpty() ? file : QFileInfo(file).absoluteFilePath()});
}
void TForm1::SpeedButton4Click(QObject *Sender) { PlaybackFile1Click(Sender); }

void TForm1::Help1Click(QObject *) {
    const QString help = FindHelpFile(StartupDir, Seams.dataDirs);
    if (help.isEmpty()) {
        Seams.dialogs->messageBox(QStringLiteral("Cannot find the %1 Help file. Check to see if the file exists, it "
                                                 "may have been moved or deleted!")
                                      .arg(kHelpFileName),
                                  {}, MsgType::Warning, MsgButtons::Ok);
        return;
    }
    if (const QString missing = Seams.desktopLauncher->missingOpener(); !missing.isEmpty()) {
        Seams.dialogs->messageBox(
            MissingProgramText(missing, QStringLiteral("it opens the help page in the web browser")), {},
            MsgType::Warning, MsgButtons::Ok);
        return;
    }
    Seams.desktopLauncher->openDocument(help);
}

void TForm1::VisitSentrelWebsite1Click(QObject *) {
    if (Seams.dialogs->messageBox(QStringLiteral("Are you sure you want to visit the Sentrel Web Site now?"),
                                  {}, MsgType::Information, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    // Once: on this desktop every hand-over opens another browser tab.
    Seams.desktopLauncher->openDocument(website);
}

void TForm1::About2Click(QObject *) {
    if (!AboutBox)
        return;
    AboutBox->ShowSite(website);
    AboutBox->show();
    AboutBox->raise();
    AboutBox->activateWindow();
}

namespace {

// Runs the fetch to its end in a local event loop: the window's timers and the audio input
// go on meanwhile, while a busy box with a Cancel button keeps the window from taking
// commands. A loop ended from outside (the program is ending) cancels the fetch.
FetchResult waitForFetch(TForm1 &form, HttpFetcher &fetcher, const QUrl &address, const QString &file) {
    QProgressDialog busy(QStringLiteral("Checking for Sentrel updates..."), QStringLiteral("Cancel"), 0, 0, &form);
    busy.setWindowTitle(QStringLiteral("Sentrel"));
    busy.setWindowModality(Qt::WindowModal);
    busy.setMinimumDuration(0);
    busy.setAutoClose(false);
    busy.setAutoReset(false);
    form.UpdateProgress = &busy;

    QEventLoop loop;
    std::optional<FetchResult> result;
    QObject::connect(&busy, &QProgressDialog::canceled, &loop, [&fetcher] { fetcher.cancel(); });
    fetcher.FetchUrlToFile(address, file, kMaxVersionTextBytes, [&](const FetchResult &r) {
        result = r;
        loop.quit();
    });
    if (!result) {
        busy.show();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        loop.exec();
        QApplication::restoreOverrideCursor();
    }
    form.UpdateProgress = nullptr;
    if (!result)
        fetcher.cancel();
    return result.value_or(FetchResult{FetchResult::Cancelled, 0, {}});
}

}  // namespace

void TForm1::Upgrade1Click(QObject *) {
    if (Seams.dialogs->messageBox(
            QStringLiteral("New versions of Sentrel are released regularly to include new features and bug fixes, it "
                           "is highly recommended you download the latest version, do you want to check for an "
                           "Sentrel update now?"),
            {}, MsgType::Information, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    // Into a file of our own in the temporary folder, removed when the command ends.
    // A TMPDIR that names no folder gives no temporary path: then the system's folder, never
    // the working folder.
    QString tempDir = QDir::tempPath();
    if (tempDir.isEmpty())
        tempDir = QStringLiteral("/tmp");
    QTemporaryFile local(QDir(tempDir).filePath(QStringLiteral("sentrel-version-XXXXXX.txt")));
    if (!local.open())
        throw AppError(local.errorString());
    local.close();
    const FetchResult fetched = waitForFetch(*this, *Seams.httpFetcher, QUrl(updatepath), local.fileName());
    if (fetched.status == FetchResult::Cancelled)
        return;
    if (fetched.status == FetchResult::FileError)
        throw AppError(fetched.message);
    std::optional<QByteArray> published;
    if (fetched.status == FetchResult::Done) {
        QFile file(local.fileName());
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(file.errorString());
        published = file.read(kMaxVersionTextBytes + 1);
    }
    QString text = published ? QString::fromUtf8(*published) : QString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    webversion = text.replace(u'\n', QStringLiteral("\r\n"));
    // 4.-7.
    switch (JudgeUpdate(currentversion, published)) {
    case UpdateVerdict::Current:
        Seams.dialogs->messageBox(QStringLiteral("You already have the latest version of Sentrel - v") + currentversion,
                                  {}, MsgType::Information, MsgButtons::Ok);
        return;
    case UpdateVerdict::Newer: {
        const QString offered = PublishedVersionText(*published);
        if (Seams.dialogs->messageBox(
                QStringLiteral("Sentrel v") + offered
                    + QStringLiteral(" is available for download, it is highly recommended you download this latest "
                                     "version, you currently have v")
                    + currentversion
                    + QStringLiteral(" would you like to download the latest version now? (Doing this will close "
                                     "Sentrel)"),
                {}, MsgType::Information, MsgButtons::YesNo)
            != MsgResult::Yes)
            return;
        Seams.desktopLauncher->openDocument(downloadpath);
        // The ordinary exit: the settings are saved and an open recording is finished.
        Exit1Click(Upgrade1);
        return;
    }
    case UpdateVerdict::Failed:
        Seams.dialogs->messageBox(QStringLiteral("Unable to check for update, please try later"),
                                  {}, MsgType::Error, MsgButtons::Ok);
        return;
    }
}
