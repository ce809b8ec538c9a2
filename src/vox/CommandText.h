// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both sentrel-vox commands (the offline gate and --live) need of their command line
// and their terminal: a whole number read within its range, and a text written at once.
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <optional>

namespace vox_command {

// Writes the text in the terminal's encoding, flushed at once: a recorder that runs for
// hours shows each line as it happens.
inline void print(std::FILE *stream, const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The whole number of the text (blanks around it allowed) when it is within low..high.
inline std::optional<int> intIn(const QString &text, int low, int high) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return std::nullopt;
    return v;
}

}  // namespace vox_command
