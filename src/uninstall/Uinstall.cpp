// SPDX-License-Identifier: GPL-3.0-or-later
// Uinstall.cpp: the uninstaller's window (kept under its unit name Uinstall).
#include "uninstall/Uinstall.h"

#include "platform/AppError.h"
#include "shell/AppSettings.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

namespace Uinstall {

namespace {

QFont arialBold() {
    QFont f(QStringLiteral("Arial"));
    // A pixel size rather than a point size keeps the text in step with the window's fixed pixel
    // layout at any screen resolution.
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

}  // namespace

// The result is always a text to show. Only a caught AppError sets *failed, so a store without the
// key counts as a success and the program still ends with 0.
QString RemoveSettings(const QString &settingsPath, bool *failed) {
    if (failed)
        *failed = false;
    try {
        // False here means there was no key to delete. The function returns before the folder
        // step, so that case leaves the folder as it was.
        if (!SettingsStore(settingsPath).deleteKey(QString::fromUtf16(kSettingsKey)))
            return QStringLiteral("There are no Sentrel values to uninstall!");
    } catch (const AppError &e) {
        // A store that stays must not be reported as removed.
        if (failed)
            *failed = true;
        return QStringLiteral("Sentrel could not be uninstalled: the settings in %1 could not be removed (%2).")
            .arg(QDir::toNativeSeparators(settingsPath), e.message());
    }
    // The store's own folder goes with its last file; rmdir leaves a folder that holds more.
    const QFileInfo file(settingsPath);
    // Both conditions matter. The file still exists when it holds other keys, and a store kept
    // elsewhere, say in /tmp/x, must not take that folder with it even when it is empty. The
    // result of rmdir is ignored because the settings are already gone by then.
    if (!file.exists() && file.dir().dirName() == QLatin1String("Sentrel"))
        QDir().rmdir(file.absolutePath());
    return QStringLiteral("Sentrel uninstall complete!");
}

// Works on the plain strings, so it needs no QApplication. The first argument that decides ends
// the loop: "--help --bad" prints the usage and ends with 0, while "--bad --help" ends with 2.
UninstallCommandLine ParseUninstallCommandLine(const QStringList &arguments) {
    const QString usage = QStringLiteral(
        "Usage: sentrel-uninstall [--help] [--version]\n"
        "Asks whether to remove Sentrel's stored settings (%1) and removes them on Yes.\n"
        "Recordings, logs, prefix lists and the program itself stay.\n"
        "Exit status: 0 when the settings were removed, there were none or the answer was No;\n"
        "1 when they could not be removed; 2 for a wrong command line.\n");
    UninstallCommandLine c;
    // The toolkit's own options (-platform NAME, -display NAME, ...) are left for it.
    static const QStringList toolkitWithValue{
        QStringLiteral("-platform"),        QStringLiteral("-display"),      QStringLiteral("-style"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"), QStringLiteral("-qwindowicon")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == u"--help" || a == u"-h") {
            c.run = false;
            c.output = usage.arg(SettingsFilePath());
            return c;
        }
        if (a == u"--version") {
            c.run = false;
            c.output = QStringLiteral("sentrel-uninstall %1\n").arg(AppSettings::ProgramVersion);
            return c;
        }
        // The option's value is stepped over too. In "-platform offscreen" the word "offscreen"
        // would otherwise be refused as an unknown argument. If the value is missing, the loop
        // just ends.
        if (toolkitWithValue.contains(a)) {
            ++i;
            continue;
        }
        // This must stay below the test for -h, which it would otherwise swallow. A lone "-" is
        // not let through and ends as an unknown argument.
        if (a.startsWith(u'-') && !a.startsWith(QStringLiteral("--")) && a.size() > 1)
            continue;  // another single-dash option of the toolkit
        c.run = false;
        c.exitCode = 2;
        c.error = QStringLiteral("sentrel-uninstall: unknown argument: %1\n").arg(a)
                  + usage.arg(SettingsFilePath());
        return c;
    }
    return c;
}

TForm1::TForm1(QString settingsPath, std::function<void(const QString &)> showMessage, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settingsPath(std::move(settingsPath)), m_showMessage(std::move(showMessage)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    // Qt does not set this attribute by itself for a Qt::Tool window, so it is set here to let
    // closing the dialog count towards the end of the application.
    setAttribute(Qt::WA_QuitOnClose, true);
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    setFixedSize(171, 63);

    Label1 = new QLabel(QStringLiteral("  Uninstall Sentrel?"), this);
    Label1->setFont(arialBold());
    Label1->move(32, 8);
    Label1->adjustSize();

    Button1 = new QPushButton(QStringLiteral("Yes"), this);
    Button1->setGeometry(8, 32, 75, 25);
    Button2 = new QPushButton(QStringLiteral("No"), this);
    Button2->setGeometry(88, 32, 75, 25);
    for (QPushButton *b : {Button1, Button2}) {
        b->setFont(arialBold());
        // Enter presses the button that has the focus; neither is the default button.
        b->setAutoDefault(true);
        b->setDefault(false);
    }
    setTabOrder(Button1, Button2);
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
}

// Spontaneous show events come from the window system, for instance when the window is restored.
// They are passed over so that a window the user has moved is not centred again.
void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // With an available area of 1920 x 1040 at 0,0 the centre is 959,519 and the window's own is
    // 85,31, so it moves to 874,488.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Button1->setFocus();
}

void TForm1::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void TForm1::keyPressEvent(QKeyEvent *event) {
    // click() takes the same path as a mouse click on No. Escape with a modifier goes to the base
    // class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Button2->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// RemoveSettings runs before the message is shown and sets m_failed, which main reads after the
// event loop. The window closes last because the message box has it as its parent.
void TForm1::Button1Click(QObject *) {
    m_showMessage(RemoveSettings(m_settingsPath, &m_failed));
    close();
}

void TForm1::Button2Click(QObject *) { close(); }

}  // namespace Uinstall
