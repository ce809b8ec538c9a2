#include "formats/ui/ConvertFrm.h"

#include "app/Controls.h"
#include "app/Guard.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

TConvertForm::TConvertForm(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent, CloseBoxOnlyFlags(false, true)), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Converting Wave File"));
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(249, 63);
    ConvertLbl = new QLabel(QStringLiteral("Converting file.........please wait"), this);
    ConvertLbl->setFont(UiFont(QStringLiteral("Arial"), 13));
    ConvertLbl->adjustSize();
    ConvertLbl->move(32, 8);
    ConvertBtn = new QPushButton(QStringLiteral("OK"), this);
    ConvertBtn->setGeometry(88, 32, 75, 25);
    ConvertBtn->setEnabled(false);
    BindHandler(this, m_dialogs, ConvertBtn, &QPushButton::clicked, &TConvertForm::ConvertBtnClick);
}

void TConvertForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TConvertForm::closeEvent(QCloseEvent *event) {
    RunGuarded(m_dialogs, [this] { FormClose(this); });
    event->accept();
}

void TConvertForm::ConvertBtnClick(QObject *) {}
void TConvertForm::FormClose(QObject *) {}
