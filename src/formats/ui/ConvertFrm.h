// ConvertFrm.h: the conversion progress window (kept under its unit name ConvertFrm).
#pragma once
// The conversion progress window: a "please wait" text, a bar of the share of the source
// converted, and an OK button that the conversion enables when it is done. Created at
// start-up, hidden; application-modal while shown, so the main window takes no input.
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
    QProgressBar *ConvertProgress;  // thousandths of the source converted
    QPushButton *ConvertBtn;

    // The window that the conversion disabled; closing this one gives it back. Not owned.
    QWidget *MainWindow = nullptr;
    // True while a conversion runs: the close box does nothing then, so the main window
    // cannot come back (and start another command) in the middle of it.
    bool Converting = false;

    void ConvertBtnClick(QObject *Sender);
    void FormClose(QObject *Sender);

    // The label's text, sized to fit.
    void SetText(const QString &text);
    // Moves the bar to done/total and lets the windows repaint and take their events.
    void ShowProgress(qint64 done, qint64 total);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Dialogs *m_dialogs;
};
