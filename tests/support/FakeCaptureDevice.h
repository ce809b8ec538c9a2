// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound-card input that the test drives: it delivers the bytes it is handed (as the event
// loop would), fails on open or start when told to, and can be "unplugged" while running.
// Header-only.
#include "platform/AppError.h"
#include "platform/CaptureDevice.h"

#include <QByteArray>
#include <QString>

class FakeCaptureDevice final : public CaptureDevice {
public:
    QString openError;   // non-empty: open() fails with this system text
    QString startError;  // non-empty: start() fails with this system text
    PcmFormat format;    // the format of the last open
    bool opened = false;
    bool running = false;
    int opens = 0;

    void open(const PcmFormat &f) override {
        if (!openError.isEmpty())
            throw AppError(openError);
        format = f;
        opened = true;
        ++opens;
    }
    void start() override {
        if (!startError.isEmpty())
            throw AppError(startError);
        running = true;
    }
    void stop() override { running = false; }
    void close() override { opened = running = false; }
    bool isOpen() const override { return opened; }

    // Captured sound arriving; dropped unless the device runs.
    void deliver(const QByteArray &bytes) {
        if (running && m_data)
            m_data(bytes);
    }
    // The device had to drop this much captured sound (its buffer overflowed).
    void lose(qint64 bytes) {
        if (running && m_loss)
            m_loss(bytes);
    }
    // The device says something while it goes on (it now captures from another input).
    void notice(const QString &message) {
        if (m_notice)
            m_notice(message);
    }
    // The device disappears while running.
    void unplug(const QString &message) {
        running = false;
        if (m_error)
            m_error(message);
    }
};
