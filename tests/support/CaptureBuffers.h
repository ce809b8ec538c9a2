// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Capture buffers for the window's tests, in the recorder's default input format (8 kHz,
// 8 bits, mono) and its buffer size. Header-only.
#include <QByteArray>

namespace capturebuffers {

constexpr int kBuffer = 2004;  // one capture buffer: 250.5 ms at 8 kHz, 8 bits, mono

inline QByteArray quiet() { return QByteArray(kBuffer, char(128)); }

// A square wave of 128 + deviation and 128 - deviation: its block peak is deviation * 256.
inline QByteArray square(int deviation) {
    QByteArray b(kBuffer, '\0');
    for (int i = 0; i < kBuffer; ++i)
        b[i] = static_cast<char>(i % 2 ? 128 - deviation : 128 + deviation);
    return b;
}

// Far above the default trigger 10.
inline QByteArray loud() { return square(60); }

}  // namespace capturebuffers
