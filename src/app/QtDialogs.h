// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real dialogs: Qt message boxes and file dialogs, modal over the main window once it
// is known. A message box raised while a window of ours that stays on top is shown (the
// search results) belongs to that window and stays on top too, so it is never hidden under
// it. UI thread.
#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

class QtDialogs final : public Dialogs {
public:
    // The window the dialogs are modal over; may be set after construction.
    void setParentWindow(QWidget *window) { m_parent = window; }

    MsgResult messageBox(const QString &text, const QString &caption, MsgType type, MsgButtons buttons) override;
    void errorBox(const QString &message) override;
    void noticeBox(const QString &message) override;
    QString openFileName(const FileDialogSpec &dialog) override;
    // Asks no overwrite question of its own: the caller asks its own.
    QString saveFileName(const FileDialogSpec &dialog) override;
    QString existingFolder(const FileDialogSpec &dialog) override;

private:
    QPointer<QWidget> m_parent;
};
