// Program entry of the uninstaller: one dialog, then the event loop ends with it.
#include "shell/SettingsStore.h"
#include "uninstall/Uinstall.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sentrel"));
    Uinstall::TForm1 form(SettingsFilePath(), [&form](const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Sentrel"), text, QMessageBox::Ok, &form);
        box.exec();
    });
    QObject::connect(&form, &Uinstall::TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    form.show();
    return app.exec();
}
