#include "platform/QtDesktopLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

void QtDesktopLauncher::openDocument(const QString &pathOrUrl) {
    // An existing file is a file, whatever its name looks like. Otherwise an address has a
    // scheme of two letters or more ("https:", "mailto:"); anything else is a file path,
    // even one with a colon in it. Files go out with their absolute path: a relative one
    // would reach the handler as "file:name.log", which it takes for an address.
    const QFileInfo file(pathOrUrl);
    const QUrl url(pathOrUrl, QUrl::StrictMode);
    if (!file.exists() && url.isValid() && url.scheme().size() > 1)
        QDesktopServices::openUrl(url);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool QtDesktopLauncher::startProgram(const QString &program, const QStringList &arguments) {
    return QProcess::startDetached(program, arguments);
}
