// SPDX-License-Identifier: GPL-3.0-or-later
// PrefixResult.h: the prefix search results window (kept under its unit name PrefixResult).
#pragma once
// The search results window: one read-only memo with the results and an OK button. Created
// at start-up, hidden; the search shows it. OK empties the main window's search box.
#include <QWidget>

class Dialogs;
class TForm1;
class QPlainTextEdit;
class QPushButton;

class TPrefixFrm : public QWidget {
    Q_OBJECT
public:
    explicit TPrefixFrm(Dialogs *dialogs, QWidget *parent = nullptr);

    QPlainTextEdit *textbox;
    QPushButton *BitBtn1;
    TForm1 *Form1 = nullptr;  // the main window, set by whoever creates both

    void FormShow(QObject *Sender);
    void BitBtn1Click(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Dialogs *m_dialogs;
};
