// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private connection to the sound server on a thread of its own (libpulse's threaded main
// loop and a context on it), as the capture and playback devices make one at every open: a
// server that was restarted, or was away for a while, is found again by the next open, and
// no connection is shared with anything else in the program.
//
// The loop's lock guards the context and every stream on it: take it (PulseLock) on any
// thread but the server's own, whose callbacks run with it held. Include only from .cpp
// files of sentrel_devices (it names libpulse's types).
#include "platform/CaptureDevice.h"  // PcmFormat

#include <QByteArray>
#include <QString>
#include <functional>
#include <pulse/context.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

class PulseConnection {
public:
    // Runs on the server's thread, loop locked, when the connection ends by itself (the
    // server went away) after open() succeeded.
    using LostHandler = std::function<void()>;
    enum class Direction { Output, Input };

    PulseConnection() = default;
    ~PulseConnection() { close(); }
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Starts the thread and connects to the server the environment names; false when no
    // server answers (at once when its socket is missing). Any thread but the server's.
    bool open(LostHandler lost);
    // Disconnects and ends the thread; streams must have been dropped before. Idempotent.
    void close();
    bool isOpen() const { return m_loop != nullptr; }

    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

    // --- with the lock held ----------------------------------------------------------------
    bool isReady() const;
    // The server's text for the last failure of the connection.
    QString errorText() const;
    // The name of the server's default output or input when it exists, else empty.
    QByteArray defaultDevice(Direction direction);
    // Waits until the operation has finished or `done` is set; false when the connection
    // broke first. Takes the operation's reference.
    bool waitFor(pa_operation *op, const bool &done);
    // Waits until the stream is ready; false when it failed.
    bool waitReady(pa_stream *stream);
    // Wakes a waiter (from a callback on the server's thread).
    void signal() { pa_threaded_mainloop_signal(m_loop, 0); }

private:
    static void onContextState(pa_context *c, void *userdata);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    LostHandler m_lost;
    bool m_connected = false;  // ready once: later failures are losses
};

// Holds the loop's lock for a scope.
class PulseLock {
public:
    explicit PulseLock(pa_threaded_mainloop *loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~PulseLock() { pa_threaded_mainloop_unlock(m_loop); }
    PulseLock(const PulseLock &) = delete;
    PulseLock &operator=(const PulseLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

// Takes a stream off the server (callbacks removed first) and forgets it; lock held.
void dropPulseStream(pa_stream *&stream);

// The server's description of PCM of 8 (unsigned) or 16 bits (signed little-endian).
pa_sample_spec pulseSampleFormat(const PcmFormat &format);
// "8000 Hz, 16 bits, mono" for messages.
QString pcmFormatText(const PcmFormat &format);
