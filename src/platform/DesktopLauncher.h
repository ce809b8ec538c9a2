#pragma once
// Starts other programs and opens documents and addresses without waiting for them.
// Programs get an argument list, never a shell command line. UI thread.
#include <QString>
#include <QStringList>

class DesktopLauncher {
public:
    virtual ~DesktopLauncher() = default;
    // Opens a file or an address with the desktop's default handler (xdg-open). A relative
    // file path is taken from the current folder.
    virtual void openDocument(const QString &pathOrUrl) = 0;
    // Starts a program with arguments; false when it could not be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};
