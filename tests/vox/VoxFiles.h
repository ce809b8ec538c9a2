// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built sentrel-vox program and what it leaves on disk, for the offline gate's tests.
// Header-only.
#include "log/LogText.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace voxfiles {

inline QString voxProgram() { return qEnvironmentVariable("SENTREL_BINARY_DIR") + QStringLiteral("/bin/sentrel-vox"); }

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of an activity log as the log window reads them.
inline QStringList logLines(const QString &path) { return SplitLogLines(DecodeLogText(fileBytes(path))); }

}  // namespace voxfiles
