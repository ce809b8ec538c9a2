// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Modal dialogs of the main window: message boxes, the standard error box and the file
// dialogs. main() wires the real Qt dialogs; tests answer them from a script. UI thread.
#include <QString>

enum class MsgType { Information, Warning, Error, Confirmation };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

struct FileDialogSpec {
    QString title;       // empty: the platform's default title
    QString filter;      // Qt filter text, e.g. "Wave files (*.wav)"
    QString directory;   // starting folder or file
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgResult messageBox(const QString &text, const QString &caption, MsgType type,
                                 MsgButtons buttons) = 0;
    // The standard error box: the message and an OK button.
    virtual void errorBox(const QString &message) = 0;
    // An error box that does not wait for its OK (non-modal): the program, and a recording,
    // go on while it is shown. For what goes wrong while nobody may be watching.
    virtual void noticeBox(const QString &message) = 0;
    // Chosen path, or an empty text when the user cancelled.
    virtual QString openFileName(const FileDialogSpec &dialog) = 0;
    virtual QString saveFileName(const FileDialogSpec &dialog) = 0;
    // Chosen existing folder (`dialog.directory` is where it starts; the filter is not used),
    // or an empty text when the user cancelled.
    virtual QString existingFolder(const FileDialogSpec &dialog) = 0;
};
