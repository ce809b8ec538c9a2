// Program entry of the recorder: the four windows, then the event loop.
#include "app/QtDialogs.h"
#include "app/Unit1.h"
#include "desktop/ui/Unit2.h"
#include "formats/ui/ConvertFrm.h"
#include "formats/ui/FormatChooser.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "platform/QtCaptureDevice.h"
#include "platform/QtDesktopLauncher.h"
#include "platform/QtHttpFetcher.h"
#include "platform/QtPlaybackDevice.h"
#include "platform/TerminationSignals.h"
#include "prefix/ui/PrefixResult.h"
#include "shell/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QNetworkProxyFactory>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sentrel"));
    // Before anything can be recorded: a signal from now on waits for the exit path.
    TerminationSignals termination;

    SystemClock clock;
    QtDialogs dialogs;
    SystemDiskSpace diskSpace;
    QtDesktopLauncher launcher;
    QtCaptureDevice capture;
    QtPlaybackDevice playback;
    QtFormatChooser formatChooser;
    // The update check goes through the system's proxy settings, as other programs do.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QtHttpFetcher httpFetcher;
    TForm1Seams seams;
    seams.clock = &clock;
    seams.dialogs = &dialogs;
    seams.diskSpace = &diskSpace;
    seams.desktopLauncher = &launcher;
    seams.captureDevice = &capture;
    seams.playbackDevice = &playback;
    seams.formatChooser = &formatChooser;
    seams.httpFetcher = &httpFetcher;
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
