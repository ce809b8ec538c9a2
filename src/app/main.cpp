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
#include "prefix/ui/PrefixResult.h"
#include "shell/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QNetworkProxyFactory>
#include <QStandardPaths>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sentrel"));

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

    CentreOnScreen(&Form1);
    Form1.show();
    return app.exec();
}
