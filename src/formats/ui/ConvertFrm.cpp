// SPDX-License-Identifier: GPL-3.0-or-later
// ConvertFrm.cpp: the conversion progress window (kept under its unit name ConvertFrm).
#include "formats/ui/ConvertFrm.h"

#include "app/Controls.h"
#include "app/Guard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {
// Shows one wave file conversion from waiting to finished and hands input back to the main window
// afterwards. BeginConversion arms Cancel and clears the last result, ShowProgress moves the bar
// and pumps the event loop, and EndConversion swaps Cancel for OK and shows the outcome. A click
// on Cancel or the close box during a run only sets CancelRequested, which the conversion polls,
// so a run has to finish through EndConversion before the window can close. FormClose then
// restores the waiting look.
constexpr int kWidth = 249;
constexpr int kInnerWidth = 233;
}  // namespace

TConvertForm::TConvertForm(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent, CloseBoxOnlyFlags(false, true)), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Converting Wave File"));
    setWindowModality(Qt::ApplicationModal);
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    ConvertLbl = new QLabel(this);
    ConvertLbl->setFont(UiFont(QStringLiteral("Arial"), 13));
    ConvertLbl->move(32, 8);
    SetText(QString::fromLatin1(kWaitingText));
    ConvertReason = new QLabel(this);
    ConvertReason->setWordWrap(true);
    ConvertReason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ConvertReason->hide();
    ConvertProgress = new QProgressBar(this);
    ConvertProgress->setRange(0, 1000);
    ConvertProgress->setValue(0);
    ConvertProgress->setTextVisible(false);
    ConvertBtn = new QPushButton(QStringLiteral("OK"), this);
    ConvertBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setEnabled(false);
    layOut();
    // Once the conversion is done, Return and Space press OK; Escape is the close box, which
    // cancels a conversion under way and otherwise closes the window.
    InstallDialogKeys(this, ConvertBtn, nullptr);
    BindHandler(this, m_dialogs, ConvertBtn, &QPushButton::clicked, &TConvertForm::ConvertBtnClick);
    BindHandler(this, m_dialogs, CancelBtn, &QPushButton::clicked, &TConvertForm::CancelBtnClick);
}

// At rest: the text, the progress bar between it and the buttons, 249 by 87. A second line
// goes under the text and pushes the rest down.
void TConvertForm::layOut() {
    int y = 30;
    if (!ConvertReason->text().isEmpty()) {
        // A tall label pushes the reason down; otherwise it starts at 30. With a top of 30 and a
        // reason 26 high, the bar moves to 60 and the window becomes 117 high.
        const int top = std::max(y, ConvertLbl->geometry().bottom() + 2);
        const int h = ConvertReason->heightForWidth(kInnerWidth);
        ConvertReason->setGeometry(8, top, kInnerWidth, h);
        y = top + h + 4;
    }
    ConvertProgress->setGeometry(8, y, kInnerWidth, 16);
    ConvertBtn->setGeometry(88, y + 26, 75, 25);
    CancelBtn->setGeometry(166, y + 26, 75, 25);
    setFixedSize(kWidth, y + 57);
}

void TConvertForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; skipping them leaves the window where the user moved it.
    if (!event->spontaneous())
        CentreOnScreen(this);
}

void TConvertForm::closeEvent(QCloseEvent *event) {
    if (Converting) {
        CancelRequested = true;
        event->ignore();
        return;
    }
    RunGuarded(m_dialogs, [this] { FormClose(this); });
    event->accept();
}

void TConvertForm::SetText(const QString &text) {
    SetCaption(ConvertLbl, text);
}

void TConvertForm::SetReason(const QString &reason) {
    // An equal text is already laid out, so the geometry is left alone.
    if (ConvertReason->text() == reason)
        return;
    ConvertReason->setText(reason);
    ConvertReason->setVisible(!reason.isEmpty());
    layOut();
}

void TConvertForm::BeginConversion() {
    Converting = true;
    CancelRequested = false;
    SetReason({});
    ConvertProgress->setValue(0);
    ConvertBtn->setEnabled(false);
    CancelBtn->setEnabled(true);
}

void TConvertForm::EndConversion(const QString &text, const QString &reason, bool failed) {
    Converting = false;
    CancelRequested = false;
    CancelBtn->setEnabled(false);
    ConvertBtn->setEnabled(true);
    if (failed)
        ConvertProgress->setValue(0);
    // The text goes first because SetReason lays out below the label's bottom edge, which the new
    // text can move.
    SetText(text);
    SetReason(reason);
}

void TConvertForm::ShowProgress(qint64 done, qint64 total) {
    // A total of zero counts as finished, which also avoids dividing by zero; 50 of 200 gives 250.
    const int value = total > 0 ? int(done * 1000 / total) : 1000;
    if (value != ConvertProgress->value())
        ConvertProgress->setValue(value);
    // Cancel clicks and close requests are delivered here, in the middle of the conversion, so
    // CancelRequested may have changed by the time this returns.
    QCoreApplication::processEvents();
}

void TConvertForm::CancelBtnClick(QObject *) {
    if (Converting)
        CancelRequested = true;
}

void TConvertForm::ConvertBtnClick(QObject *Sender) {
    // Closing already runs FormClose through closeEvent, and the next line runs it again, so
    // FormClose has to stay harmless when repeated.
    close();
    FormClose(Sender);
}

void TConvertForm::FormClose(QObject *) {
    // MainWindow is null until a conversion sets it; the reset below is done either way.
    if (MainWindow) {
        MainWindow->setEnabled(true);
        MainWindow->activateWindow();
        MainWindow->setFocus();
    }
    SetText(QString::fromLatin1(kWaitingText));
    SetReason({});
    ConvertBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    ConvertProgress->setValue(0);
}
