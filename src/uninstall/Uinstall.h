// Uinstall.h: the uninstaller's window (kept under its unit name Uinstall).
#pragma once
// Uinstall: the uninstaller's only window. It asks whether to uninstall the recorder and, on
// Yes, removes the recorder's settings store (the key "\Software\Sentrel" of the file the
// recorder reads and writes, found by SettingsFilePath), says how that went and closes. It
// removes nothing else: no recordings, logs, lists or program files.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace Uinstall {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // `settingsPath`: the store's file. `showMessage`: a plain message box with an OK button.
    TForm1(QString settingsPath, std::function<void(const QString &)> showMessage, QWidget *parent = nullptr);

    QLabel *Label1;
    QPushButton *Button1;  // "Yes"
    QPushButton *Button2;  // "No"

    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);

Q_SIGNALS:
    // The dialog has closed, by either button or the close box: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_settingsPath;
    std::function<void(const QString &)> m_showMessage;
};

// Removes the recorder's settings key from the store at `settingsPath`, and the store's file
// when nothing else is left in it. The text to show: "Sentrel uninstall complete!", "There
// are no Sentrel values to uninstall!", or why the store could not be removed.
QString RemoveSettings(const QString &settingsPath);

}  // namespace Uinstall
