// SPDX-License-Identifier: GPL-3.0-or-later
// PrefixResult.cpp: the prefix search results window (kept under its unit name PrefixResult).
#include "prefix/ui/PrefixResult.h"

#include "app/Controls.h"
#include "app/Guard.h"
#include "app/Unit1.h"

#include <QShowEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

// Builds a small fixed-size window with a read-only text box above an OK button; the text is put
// into the box from outside this code. Showing the window centres it and gives OK the focus, and
// pressing OK clears the main form's search box before closing.
TPrefixFrm::TPrefixFrm(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent, CloseBoxOnlyFlags(true, true)), m_dialogs(dialogs) {
    setWindowTitle(QStringLiteral("Sentrel Search Results"));
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(408, 76);
    textbox = new QPlainTextEdit(this);
    textbox->setReadOnly(true);
    textbox->setFont(UiFont(QStringLiteral("Arial"), 11));
    textbox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetDisplayColours(textbox);
    textbox->setGeometry(8, 8, 393, 33);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setGeometry(8, 48, 393, 25);
    // Return and Space press OK; Escape closes the window as its close box does.
    InstallDialogKeys(this, BitBtn1);
    BindHandler(this, m_dialogs, BitBtn1, &QPushButton::clicked, &TPrefixFrm::BitBtn1Click);
}

void TPrefixFrm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window, and must not move it from where the user put it.
    if (!event->spontaneous())
        CentreOnScreen(this);
    RunGuarded(m_dialogs, [this] { FormShow(this); });
}

void TPrefixFrm::FormShow(QObject *) { BitBtn1->setFocus(); }

void TPrefixFrm::BitBtn1Click(QObject *) {
    // Form1 may be null; the window then just closes.
    if (Form1)
        Form1->SearchBox->clear();
    close();
}
