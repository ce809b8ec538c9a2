#include "platform/QtDesktopLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

void QtDesktopLauncher::openDocument(const QString &pathOrUrl) {
    // An address has a scheme of two letters or more ("https:", "mailto:"); anything else
    // is a file path, even one with a colon in it.
    const QUrl url(pathOrUrl, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        QDesktopServices::openUrl(url);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(pathOrUrl));
}

bool QtDesktopLauncher::startProgram(const QString &program, const QStringList &arguments) {
    return QProcess::startDetached(program, arguments);
}
