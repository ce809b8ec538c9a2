// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop launcher on Linux: documents and addresses through the desktop's default
// handler (QDesktopServices, i.e. xdg-open), programs started detached with an argument
// list, never through a shell; text files in the editor command given at construction
// (read once by main()), or with the desktop's handler. UI thread.
#include "platform/DesktopLauncher.h"

class QtDesktopLauncher final : public DesktopLauncher {
public:
    // `textEditorCommand`: a program and its arguments for openTextFile; empty: none.
    explicit QtDesktopLauncher(const QString &textEditorCommand = {}) : m_textEditor(textEditorCommand) {}

    void openDocument(const QString &pathOrUrl) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void openTextFile(const QString &path) override { OpenTextFileWith(*this, m_textEditor, path); }
    bool canStart(const QString &program) const override;
    // "xdg-open" when it is not on PATH.
    QString missingOpener() const override;
    QString missingTextOpener() const override;

private:
    QString m_textEditor;
};
