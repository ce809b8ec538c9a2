#pragma once
// The desktop launcher on Linux: documents and addresses through the desktop's default
// handler (QDesktopServices, i.e. xdg-open), programs started detached with an argument
// list, never through a shell. UI thread.
#include "platform/DesktopLauncher.h"

class QtDesktopLauncher final : public DesktopLauncher {
public:
    void openDocument(const QString &pathOrUrl) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};
