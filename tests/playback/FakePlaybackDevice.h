// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A sound output that the test drives: pull() takes bytes from the player's source as the
// device's buffer would, hear() moves what has been heard, drain() raises the drained
// notification once the source has ended, fail() the error notification.
#include "platform/AppError.h"
#include "platform/PlaybackDevice.h"

#include <QByteArray>
#include <algorithm>
#include <limits>

class FakePlaybackDevice final : public PlaybackDevice {
public:
    bool refuseOpen = false;  // open() throws as with no sound server
    PcmFormat format;
    int opens = 0;
    int starts = 0;
    bool running = false;
    bool suspended = false;
    bool sourceEnded = false;
    QByteArray pulled;        // bytes given by the source since the last start()
    qint64 heardBytes = 0;    // of pulled

    void open(const PcmFormat &f) override {
        if (refuseOpen)
            throw AppError(QStringLiteral("No sound output device is available (is the sound server running?)."));
        format = f;
        m_open = true;
        ++opens;
    }
    void start(Source source) override {
        if (!m_open)
            throw AppError(QStringLiteral("The sound output is not open."));
        m_source = std::move(source);
        running = true;
        suspended = false;
        sourceEnded = false;
        pulled.clear();
        heardBytes = 0;
        ++starts;
    }
    void suspend() override { suspended = true; }
    void resume() override { suspended = false; }
    void stop() override {
        running = false;
        m_source = {};
    }
    void close() override {
        stop();
        m_open = false;
    }
    bool isOpen() const override { return m_open; }
    qint64 playedUs() const override { return heardBytes * 1000000 / std::max<qint64>(1, bytesPerSecond()); }

    qint64 bytesPerSecond() const { return qint64(format.sampleRate) * format.channels * (format.bitsPerSample / 8); }

    // Takes up to n bytes from the source; returns what it gave.
    QByteArray pull(qint64 n) {
        QByteArray got;
        while (running && !sourceEnded && got.size() < n) {
            QByteArray chunk(int(std::min<qint64>(n - got.size(), 8192)), '\0');
            const qint64 k = m_source(chunk.data(), chunk.size());
            if (k <= 0) {
                sourceEnded = true;
                break;
            }
            got.append(chunk.constData(), k);
        }
        pulled += got;
        return got;
    }
    // Everything that is left.
    QByteArray pullAll() { return pull(std::numeric_limits<int>::max() / 2); }
    // Marks everything pulled so far as heard.
    void hearAll() { heardBytes = pulled.size(); }
    // Plays ms of sound: pulls it and hears it.
    QByteArray play(qint64 ms) {
        const QByteArray got = pull(ms * bytesPerSecond() / 1000);
        hearAll();
        return got;
    }
    void drain() {
        if (running && sourceEnded && !suspended) {
            running = false;
            if (m_drained)
                m_drained();
        }
    }
    void fail(const QString &message) {
        running = false;
        if (m_error)
            m_error(message);
    }

private:
    bool m_open = false;
    Source m_source;
};
