// SPDX-License-Identifier: GPL-3.0-or-later
// Unit2.h: the about box (kept under its unit name Unit2).
#pragma once
// Unit2: the about box. The program's name and version, the web site and the two mail
// addresses (each opens when clicked), the terms of use and an OK button. Created at
// start-up, hidden; shown without being modal.
#include <QWidget>

class DesktopLauncher;
class Dialogs;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TClickLabel;

class TAboutBox : public QWidget {
    Q_OBJECT
public:
    TAboutBox(Dialogs *dialogs, DesktopLauncher *launcher, QWidget *parent = nullptr);

    QLabel *ProgramIcon, *ProductName, *Version;
    QLabel *SiteCaption, *AuthorCaption, *BugCaption;
    TClickLabel *Label4;    // the web site
    TClickLabel *EmailLbl;  // the author's address
    TClickLabel *Label5;    // the bug-report address
    QPlainTextEdit *Comments;
    QPushButton *OKButton;

    // The web site the site label shows and opens (the main window's `website`).
    QString website;
    void ShowSite(const QString &address);

    void OKButtonClick(QObject *Sender);
    void EmailLblClick(QObject *Sender);
    void Label4Click(QObject *Sender);
    void Label5Click(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Dialogs *m_dialogs;
    DesktopLauncher *m_launcher;
};
