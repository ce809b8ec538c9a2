// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Playback on the sound server's default output through libpulse.
//
// Each open() connects to the server afresh (PulseConnection), so a server that was
// restarted, or away for any time, is found again by the next Play. start() makes a stream
// of its own on that connection.
//
// The server holds bufferMs of sound ahead of what is heard, and the device keeps as much
// again taken from the source: the server's thread tops the server's buffer up from it
// whenever the server asks (libpulse's write callback), and wakes the UI thread to take more
// from the source once half of it is used. A UI thread or a machine that is busy for less
// than that therefore puts no gaps into the sound.
//
// playedUs() is the server's own clock of the stream (what has been heard, the output's
// latency taken off), not what was handed over. At the end of the source the stream is
// drained: the drained notification follows once the server has played every byte and the
// output's latency has passed, however short the sound.
//
// A stream or a connection the server ends while playing (the server went away, the output
// was removed) raises the error handler from the event loop.
//
// Calls, the source and the handlers on the UI thread only.
#include "platform/PlaybackDevice.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class PulsePlaybackDevice final : public QObject, public PlaybackDevice {
    Q_OBJECT
public:
    static constexpr int kDefaultBufferMs = 500;
    // The rates the device takes, in Hz (the highest is the sound server's).
    static constexpr int kLowestRate = 1000;
    static constexpr int kHighestRate = 384000;

    explicit PulsePlaybackDevice(int bufferMs = kDefaultBufferMs, QObject *parent = nullptr);
    ~PulsePlaybackDevice() override;

    void open(const PcmFormat &format) override;
    void start(Source source) override;
    void suspend() override;
    void resume() override;
    void stop() override;
    void close() override;
    bool isOpen() const override;
    qint64 playedUs() const override;

    // The server's name of the output in use while open, else empty.
    QString sinkName() const { return m_sinkName; }

    struct Shared;  // what the server's thread and the UI thread both touch

private:
    void refill(quint64 run);
    void drainedByServer(quint64 run, qint64 latencyUs);
    void fail(quint64 run, const QString &message);
    void finishDrain();
    void disconnectStream();

    int m_bufferMs;
    PcmFormat m_format;
    QString m_sinkName;
    std::shared_ptr<Shared> m_shared;
    Source m_source;
    quint64 m_run = 0;       // changes with every start and stop
    bool m_playing = false;  // started and neither drained, failed nor stopped
    bool m_suspended = false;
    bool m_serverDrained = false;
    qint64 m_tailMs = 0;          // the output's latency left when the server had drained
    qint64 m_finalUs = -1;        // what playedUs() says once drained
    mutable qint64 m_lastUs = 0;  // the last time read in this run (never goes back)
    QTimer m_tailTimer;
};
