// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of the recorder: the four windows, then the event loop.
#include "app/QtDialogs.h"
#include "app/Unit1.h"
#include "desktop/ui/Unit2.h"
#include "formats/ConvertCommand.h"
#include "formats/ui/ConvertFrm.h"
#include "formats/ui/QtFormatChooser.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "devices/PulseCaptureDevice.h"
#include "devices/QtDesktopLauncher.h"
#include "devices/QtHttpFetcher.h"
#include "devices/PulseMixer.h"
#include "devices/PulsePlaybackDevice.h"
#include "platform/TerminationSignals.h"
#include "prefix/ui/PrefixResult.h"
#include "platform/StreamProperties.h"
#include "shell/AppSettings.h"
#include "shell/CommandLine.h"
#include "shell/RecordingsFolder.h"
#include "shell/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QNetworkProxyFactory>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <QIcon>
#include <QMessageBox>
#include <cstdio>
#include <unistd.h>

namespace {

QStringList ArgumentsOf(int argc, char **argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

void PrintTo(std::FILE *stream, const QString &text) {
    if (text.isEmpty())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A problem with the recordings folder: on the terminal and in a message box.
void ReportFolderProblem(const QString &text, QMessageBox::Icon icon) {
    PrintTo(stderr, QStringLiteral("sentrel: ") + text + QLatin1Char('\n'));
    QMessageBox box(icon, QStringLiteral("Sentrel"), text, QMessageBox::Ok);
    box.exec();
}

}  // namespace

int main(int argc, char **argv) {
    // --help and --version need no display: read the command line before Qt opens one.
    const CommandLine commandLine = ParseCommandLine(ArgumentsOf(argc, argv));
    if (commandLine.action == CommandLine::Action::Exit) {
        PrintTo(stdout, commandLine.output);
        PrintTo(stderr, commandLine.error);
        return commandLine.exitCode;
    }
    // A conversion needs no window and no application object.
    if (commandLine.action == CommandLine::Action::Convert)
        return RunConvertCommand(commandLine.convertSource, commandLine.convertTarget, commandLine.convertFormat,
                                 stdout, stderr, ::isatty(STDERR_FILENO) == 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sentrel"));
    // Before anything can be recorded: a signal from now on waits for the exit path.
    TerminationSignals termination;
    QApplication::setApplicationVersion(AppSettings::ProgramVersion);
    QApplication::setDesktopFileName(StreamProperties::kAppId);
    QApplication::setWindowIcon(QIcon::fromTheme(StreamProperties::kAppId));

    // Where recordings go: the current folder, or the per-user folder for a start from the
    // desktop menu, which becomes the current folder before the window reads it.
    if (commandLine.desktopStart) {
        const QString folder = PerUserRecordingsFolder();
        const RecordingsFolderResult prepared =
            PrepareRecordingsFolder(folder, DefaultListFolders(QCoreApplication::applicationDirPath()));
        if (!prepared.error.isEmpty()) {
            ReportFolderProblem(prepared.error, QMessageBox::Critical);
            return 1;
        }
        if (!QDir::setCurrent(folder)) {
            ReportFolderProblem(QStringLiteral("The recordings folder %1 cannot be opened.").arg(folder),
                                QMessageBox::Critical);
            return 1;
        }
    } else if (const QString problem = CheckFolderWritable(QDir::currentPath()); !problem.isEmpty()) {
        // Recordings cannot be made here, but recordings elsewhere can still be played.
        ReportFolderProblem(problem, QMessageBox::Warning);
    }

    SystemClock clock;
    QtDialogs dialogs;
    SystemDiskSpace diskSpace;
    // The text editor for logs and lists: a program and its arguments, never a shell line.
    QtDesktopLauncher launcher(qEnvironmentVariable("SENTREL_TEXT_EDITOR"));
    PulseCaptureDevice capture;
    PulsePlaybackDevice playback;
    QtFormatChooser formatChooser;
    // The update check goes through the system's proxy settings, as other programs do.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QtHttpFetcher httpFetcher;
    PulseMixer mixer;
    TForm1Seams seams;
    seams.clock = &clock;
    seams.dialogs = &dialogs;
    seams.diskSpace = &diskSpace;
    seams.desktopLauncher = &launcher;
    seams.captureDevice = &capture;
    seams.playbackDevice = &playback;
    seams.formatChooser = &formatChooser;
    seams.httpFetcher = &httpFetcher;
    seams.mixer = &mixer;
    seams.settingsPath = SettingsFilePath();
    // Installed data (the help) beside the program first, then in the system's data folders.
    seams.dataDirs = QStringList{QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share"))}
                     + QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);

    TForm1 Form1(seams);
    dialogs.setParentWindow(&Form1);
    TAboutBox AboutBox(&dialogs, &launcher);
    TConvertForm ConvertForm(&dialogs);
    TPrefixFrm PrefixFrm(&dialogs);
    Form1.AboutBox = &AboutBox;
    Form1.ConvertForm = &ConvertForm;
    Form1.PrefixFrm = &PrefixFrm;
    PrefixFrm.Form1 = &Form1;
    QObject::connect(&Form1, &TForm1::endApplication, &app, [] { QCoreApplication::exit(0); });
    // A termination signal, the end of the desktop session, or a quit from anywhere else
    // takes the exit path; after an ordinary exit these do nothing.
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &Form1,
                     [&Form1](int) { Form1.EndSession(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &Form1,
                     [&Form1](QSessionManager &) { Form1.EndSession(); }, Qt::DirectConnection);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &Form1, [&Form1] { Form1.EndSession(); },
                     Qt::DirectConnection);
    if (termination.wasRequested())  // during start-up, before the connections existed
        QTimer::singleShot(0, &Form1, [&Form1] { Form1.EndSession(); });

    CentreOnScreen(&Form1);
    Form1.show();
    return app.exec();
}
