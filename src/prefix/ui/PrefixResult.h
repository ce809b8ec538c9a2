#pragma once
// The search results window: one read-only memo with the results and an OK button. Created
// at start-up, hidden; the search shows it.
#include <QWidget>

class Dialogs;
class QPlainTextEdit;
class QPushButton;

class TPrefixFrm : public QWidget {
    Q_OBJECT
public:
    explicit TPrefixFrm(Dialogs *dialogs, QWidget *parent = nullptr);

    QPlainTextEdit *textbox;
    QPushButton *BitBtn1;

    void FormShow(QObject *Sender);
    void BitBtn1Click(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    Dialogs *m_dialogs;
};
