// ConvertFrm.cpp: the conversion progress window (kept under its unit name ConvertFrm).
#include "formats/ui/ConvertFrm.h"

#include "app/Controls.h"
#include "app/Guard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

TConvertForm::TConvertForm(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent, CloseBoxOnlyFlags(false, true)), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Converting Wave File"));
    setWindowModality(Qt::ApplicationModal);
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    // The progress bar sits between the text and the button.
    setFixedSize(249, 87);
    ConvertLbl = new QLabel(this);
    ConvertLbl->setFont(UiFont(QStringLiteral("Arial"), 13));
    ConvertLbl->move(32, 8);
    SetText(QString::fromLatin1(kWaitingText));
    ConvertProgress = new QProgressBar(this);
    ConvertProgress->setGeometry(8, 30, 233, 16);
    ConvertProgress->setRange(0, 1000);
    ConvertProgress->setValue(0);
    ConvertProgress->setTextVisible(false);
    ConvertBtn = new QPushButton(QStringLiteral("OK"), this);
    ConvertBtn->setGeometry(88, 56, 75, 25);
    ConvertBtn->setEnabled(false);
    // Once the conversion is done, Return, Space and Escape press OK.
    InstallDialogKeys(this, ConvertBtn, ConvertBtn);
    BindHandler(this, m_dialogs, ConvertBtn, &QPushButton::clicked, &TConvertForm::ConvertBtnClick);
}

void TConvertForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TConvertForm::closeEvent(QCloseEvent *event) {
    if (Converting) {
        event->ignore();
        return;
    }
    RunGuarded(m_dialogs, [this] { FormClose(this); });
    event->accept();
}

void TConvertForm::SetText(const QString &text) {
    SetCaption(ConvertLbl, text);
}

void TConvertForm::ShowProgress(qint64 done, qint64 total) {
    const int value = total > 0 ? int(done * 1000 / total) : 1000;
    if (value != ConvertProgress->value())
        ConvertProgress->setValue(value);
    QCoreApplication::processEvents();
}

void TConvertForm::ConvertBtnClick(QObject *Sender) {
    close();
    FormClose(Sender);
}

void TConvertForm::FormClose(QObject *) {
    if (MainWindow) {
        MainWindow->setEnabled(true);
        MainWindow->activateWindow();
        MainWindow->setFocus();
    }
    SetText(QString::fromLatin1(kWaitingText));
    ConvertBtn->setEnabled(false);
    ConvertProgress->setValue(0);
}
