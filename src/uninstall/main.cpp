// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry of the uninstaller: the command line first (--help needs no display), then
// one dialog; the event loop ends with it. Exit status 1 when the settings could not be
// removed.
#include "shell/SettingsStore.h"
#include "uninstall/Uinstall.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const Uinstall::UninstallCommandLine command = Uinstall::ParseUninstallCommandLine(arguments);
    if (!command.run) {
        std::fputs(command.output.toLocal8Bit().constData(), stdout);
        std::fputs(command.error.toLocal8Bit().constData(), stderr);
        return command.exitCode;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sentrel"));
    Uinstall::TForm1 form(SettingsFilePath(), [&form](const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Sentrel"), text, QMessageBox::Ok, &form);
        box.exec();
    });
    QObject::connect(&form, &Uinstall::TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    app.exec();
    return form.failed() ? 1 : 0;
}
