// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Capture from the sound server's default input through libpulse.
//
// The server's thread gathers what the server sends and wakes the UI thread once a whole
// piece (setDeliveryBytes, at least bufferMs, at most kLongestPieceMs) is waiting, so the
// program is woken once per buffer of the recording chain, not for every piece of the
// server's; the last of the sound comes with stop (handOverWaiting).
//
// Each open() connects to the server afresh, so a server that was restarted (or started
// late) is found again by the next recording. The server's own thread takes the sound as it
// comes and keeps it until the UI thread's event loop hands it to the data handler: a UI
// thread held up (a slow disk, a modal box) loses nothing for at least KeepMs. Beyond that
// the oldest sound is dropped and the loss handler says how much.
//
// A stream the server ends (its input removed with nothing to move to, the server gone) is a
// lost device: the error handler runs from the event loop with the text of a lost device.
// Silence counts only while this process and the server both run: when a started input has
// delivered nothing for SilentLimitMs (FirstDataLimitMs before its first sound), the server
// is asked for an answer, which comes after whatever sound it sent before; the input is lost
// when the server answers and no sound has come. A check that comes late (the process was
// stopped, say by SIGSTOP, or the machine slept) counts the silence afresh from then, and a
// server that does not answer (itself stopped) is waited for.
//
// When the server moves the stream to another input (the one in use was removed, or the user
// moved it in the volume control), the capture goes on from there and the notice handler
// says which input it now is and whether the old one is gone.
//
// Calls and handlers on the UI thread only.
#include "platform/CaptureDevice.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class PulseCaptureDevice final : public QObject, public CaptureDevice {
    Q_OBJECT
public:
    static constexpr int kSilentLimitMs = 2000;
    static constexpr int kFirstDataLimitMs = 5000;
    static constexpr qint64 kKeepMs = 180000;
    // The longest piece the server is asked to gather before handing sound over.
    static constexpr qint64 kLongestPieceMs = 500;

    // bufferMs: how much sound the server gathers at least before it hands it over; small
    // values keep the time from sound to buffer short. Where the handler takes larger pieces
    // (setDeliveryBytes), the server gathers one piece, up to kLongestPieceMs.
    explicit PulseCaptureDevice(int bufferMs = 50, QObject *parent = nullptr);
    ~PulseCaptureDevice() override;

    void open(const PcmFormat &format) override;
    void start() override;
    void stop() override;
    void close() override;
    bool isOpen() const override;
    void handOverWaiting() override;

    // The server's name of the input in use while open, else empty.
    QString sourceName() const { return m_sourceName; }

    struct Shared;  // what the server's thread and the UI thread both touch

private:
    void handOver();
    void checkAlive();
    void armWatchdog(qint64 inMs);
    void serverAnswered(quint64 ping);
    void inputMoved(const QString &from, const QString &to, bool removed);
    void fail(const QString &message);
    void disconnectStream();
    void disconnectServer();

    int m_bufferMs;
    PcmFormat m_format;
    QString m_sourceName;
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
    qint64 m_startedAtMs = 0;  // on the shared clock
    QTimer m_watchdog;
    qint64 m_checkDueMs = 0;       // when the watchdog was set to wake, on the shared clock
    qint64 m_countFromMs = 0;      // silence is counted from here or from the last sound
    quint64 m_ping = 0;            // the last question to the server; 0: none waits
    qint64 m_lastDataAtPing = -1;  // the last sound's time when it was asked
    // A check this much later than it was set for finds a process that was held up.
    static constexpr qint64 kLateMs = 1000;
};
