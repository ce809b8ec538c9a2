#include "app/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString titleOr(const QString &caption) {
    return caption.isEmpty() ? QApplication::applicationName() : caption;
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
    QMessageBox box(icon, titleOr(caption), text, standard, m_parent);
    const int answer = box.exec();
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

void QtDialogs::errorBox(const QString &message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok, m_parent);
    box.exec();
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
