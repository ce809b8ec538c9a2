#pragma once
// The conversion progress window: a "please wait" text and an OK button that the
// conversion enables when it is done. Created at start-up, hidden.
#include <QWidget>

class Dialogs;
class QLabel;
class QPushButton;

class TConvertForm : public QWidget {
    Q_OBJECT
public:
    explicit TConvertForm(Dialogs *dialogs, QWidget *parent = nullptr);

    QLabel *ConvertLbl;
    QPushButton *ConvertBtn;

    void ConvertBtnClick(QObject *Sender);
    void FormClose(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Dialogs *m_dialogs;
};
