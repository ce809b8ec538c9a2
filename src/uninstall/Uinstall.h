// SPDX-License-Identifier: GPL-3.0-or-later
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

    // Yes was answered and the store could not be removed: the program ends with a failure.
    bool failed() const { return m_failed; }

Q_SIGNALS:
    // The dialog has closed, by either button or the close box: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape answers No.
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_failed = false;
    QString m_settingsPath;
    std::function<void(const QString &)> m_showMessage;
};

// The dialog's title; it fits the small window's title bar.
inline constexpr char kTitle[] = "Sentrel Uninstall";

// Removes the recorder's settings key from the store at `settingsPath`, the store's file
// when nothing else is left in it, and then the store's own folder ("Sentrel", as in
// ~/.config/Sentrel) when that is left empty. The text to show: "Sentrel uninstall
// complete!", "There are no Sentrel values to uninstall!", or why the store could not be
// removed; `failed` (when given) is set to whether it could not.
QString RemoveSettings(const QString &settingsPath, bool *failed = nullptr);

// The uninstaller's command line, read before any display is touched: --help and --version
// print and end with 0, anything else but the toolkit's own options ends with 2 and the
// usage on standard error. Run: show the dialog.
struct UninstallCommandLine {
    bool run = true;
    int exitCode = 0;
    QString output;  // for standard output
    QString error;   // for standard error
};
UninstallCommandLine ParseUninstallCommandLine(const QStringList &arguments);

}  // namespace Uinstall
