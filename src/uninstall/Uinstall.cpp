// Uinstall.cpp: the uninstaller's window (kept under its unit name Uinstall).
#include "uninstall/Uinstall.h"

#include "platform/AppError.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QCloseEvent>
#include <QShowEvent>

namespace Uinstall {

namespace {

QFont arialBold() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

}  // namespace

QString RemoveSettings(const QString &settingsPath) {
    try {
        if (!SettingsStore(settingsPath).deleteKey(QString::fromUtf16(kSettingsKey)))
            return QStringLiteral("There are no Sentrel values to uninstall!");
    } catch (const AppError &e) {
        // A store that stays must not be reported as removed.
        return QStringLiteral("Sentrel could not be uninstalled: the settings in %1 could not be removed (%2).")
            .arg(QDir::toNativeSeparators(settingsPath), e.message());
    }
    return QStringLiteral("Sentrel uninstall complete!");
}

TForm1::TForm1(QString settingsPath, std::function<void(const QString &)> showMessage, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_settingsPath(std::move(settingsPath)), m_showMessage(std::move(showMessage)) {
    setWindowTitle(QStringLiteral("Sentrel Uninstall Utility"));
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

void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Button1->setFocus();
}

void TForm1::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void TForm1::Button1Click(QObject *) {
    m_showMessage(RemoveSettings(m_settingsPath));
    close();
}

void TForm1::Button2Click(QObject *) { close(); }

}  // namespace Uinstall
