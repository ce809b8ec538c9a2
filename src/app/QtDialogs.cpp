// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString titleOr(const QString &caption) {
    return caption.isEmpty() ? QApplication::applicationName() : caption;
}

// The window a message box belongs to: a window of ours that stays on top (the search
// results) while it is shown, so that the box comes up above it and can be reached; else
// the main window.
QWidget *ownerFor(QWidget *mainWindow) {
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->isMinimized() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
            && !qobject_cast<QMessageBox *>(w))
            return w;
    }
    return mainWindow;
}

// A box over a window that stays on top stays on top as well.
int execOver(QMessageBox &box) {
    if (const QWidget *owner = box.parentWidget();
        owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box.exec();
}

}  // namespace

MsgResult QtDialogs::messageBox(const QString &text, const QString &caption, MsgType type, MsgButtons buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (type) {
    case MsgType::Information: icon = QMessageBox::Information; break;
    case MsgType::Warning: icon = QMessageBox::Warning; break;
    case MsgType::Error: icon = QMessageBox::Critical; break;
    case MsgType::Confirmation: icon = QMessageBox::Question; break;
    }
    const QMessageBox::StandardButtons standard =
        buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(icon, titleOr(caption), text, standard, ownerFor(m_parent));
    const int answer = execOver(box);
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

void QtDialogs::errorBox(const QString &message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok,
                    ownerFor(m_parent));
    execOver(box);
}

void QtDialogs::noticeBox(const QString &message) {
    auto *box = new QMessageBox(QMessageBox::Critical, QApplication::applicationName(), message,
                                QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

QString QtDialogs::openFileName(const FileDialogSpec &dialog) {
    return QFileDialog::getOpenFileName(m_parent, dialog.title, dialog.directory, dialog.filter);
}

QString QtDialogs::saveFileName(const FileDialogSpec &dialog) {
    // The commands that save ask their own overwrite question, with their own text, after
    // the dialog: the dialog must not ask one of its own first.
    return QFileDialog::getSaveFileName(m_parent, dialog.title, dialog.directory, dialog.filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::existingFolder(const FileDialogSpec &dialog) {
    return QFileDialog::getExistingDirectory(m_parent, dialog.title, dialog.directory);
}
