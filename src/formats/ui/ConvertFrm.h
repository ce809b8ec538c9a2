// SPDX-License-Identifier: GPL-3.0-or-later
// ConvertFrm.h: the conversion progress window (kept under its unit name ConvertFrm).
#pragma once
// The conversion progress window: a "please wait" text, a bar of the share of the source
// converted, an OK button that the conversion enables when it is done, and a Cancel button
// that stops a running conversion between two blocks. Under the text a second line, shown
// only when there is one, gives the reason of a failure or a note on the completion (the
// window grows to hold it and shrinks back when it is closed). Created at start-up,
// hidden; application-modal while shown, so the main window takes no input.
#include <QWidget>

class Dialogs;
class QLabel;
class QProgressBar;
class QPushButton;

class TConvertForm : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kWaitingText = "Converting file.........please wait";

    explicit TConvertForm(Dialogs *dialogs, QWidget *parent = nullptr);

    QLabel *ConvertLbl;
    QLabel *ConvertReason;          // the second line; hidden when empty
    QProgressBar *ConvertProgress;  // thousandths of the source converted
    QPushButton *ConvertBtn;
    QPushButton *CancelBtn;  // enabled while a conversion runs

    // The window that the conversion disabled; closing this one gives it back. Not owned.
    QWidget *MainWindow = nullptr;
    // True while a conversion runs: the close box then asks for the conversion to stop, as
    // Cancel does, instead of closing the window, so the main window cannot come back (and
    // start another command) in the middle of it.
    bool Converting = false;
    // Set by Cancel (or the close box) while converting; the conversion reads it between
    // blocks.
    bool CancelRequested = false;

    // A conversion begins: Cancel enabled, OK disabled, no second line, the bar empty.
    void BeginConversion();
    // It has ended: OK enabled, Cancel disabled, `text` and the second line `reason` shown.
    // With `failed` the bar goes back to empty.
    void EndConversion(const QString &text, const QString &reason, bool failed);

    void ConvertBtnClick(QObject *Sender);
    void CancelBtnClick(QObject *Sender);
    void FormClose(QObject *Sender);

    // The label's text, sized to fit.
    void SetText(const QString &text);
    // The second line; empty hides it.
    void SetReason(const QString &reason);
    // Moves the bar to done/total and lets the windows repaint and take their events.
    void ShowProgress(qint64 done, qint64 total);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layOut();

    Dialogs *m_dialogs;
};
