// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/PulseConnection.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>

namespace {

// Turns libpulse's callback-driven requests into calls that block. A caller holding the loop's
// lock sends a request or reads a state, then sleeps in pa_threaded_mainloop_wait, which gives up
// the lock meanwhile; a callback on the loop's thread notes the result, for device questions in a
// DeviceQuery on the caller's stack, and signals, and the caller tests its condition again. The
// functions that wait need a successful open() first.
struct DeviceQuery {
    PulseConnection *connection = nullptr;
    bool done = false;
    bool found = false;
    QByteArray outputName;
    QByteArray inputName;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata) {
    auto *q = static_cast<DeviceQuery *>(userdata);
    if (info && info->default_sink_name)
        q->outputName = info->default_sink_name;
    if (info && info->default_source_name)
        q->inputName = info->default_source_name;
    // Set even when info is null, so a failed request ends the wait and leaves the names empty.
    q->done = true;
    q->connection->signal();
}

// The answer about one output (pa_sink_info) or input (pa_source_info): whether it exists.
template <typename Info>
void onDeviceInfo(pa_context *, const Info *info, int eol, void *userdata) {
    auto *q = static_cast<DeviceQuery *>(userdata);
    // The last call carries no entry: eol is positive at the end of the list and negative on an
    // error, such as an unknown name, so found then stays false.
    if (eol != 0) {
        q->done = true;
        q->connection->signal();
    } else if (info) {
        q->found = true;
    }
}

}  // namespace

void PulseConnection::onContextState(pa_context *c, void *userdata) {
    auto *self = static_cast<PulseConnection *>(userdata);
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_READY)
        self->m_connected = true;
    // A failure before READY is not a loss: open() reports it by returning false.
    if ((state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) && self->m_connected && self->m_lost)
        self->m_lost();
    self->signal();
}

bool PulseConnection::open(LostHandler lost) {
    close();
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return false;
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        return false;
    }
    // Stored after close(), which clears it, and before a context exists whose callback could read
    // it.
    m_lost = std::move(lost);
    bool ready = false;
    {
        PulseLock lock(m_loop);
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Sentrel");
        if (m_context) {
            pa_context_set_state_callback(m_context, onContextState, this);
            if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                // The state is tested before each wait, and the lock is held from the connect on,
                // so a change cannot slip by unnoticed.
                for (;;) {
                    const pa_context_state_t state = pa_context_get_state(m_context);
                    if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
                        break;
                    pa_threaded_mainloop_wait(m_loop);
                }
                ready = pa_context_get_state(m_context) == PA_CONTEXT_READY;
            }
        }
    }
    if (!ready)
        close();
    return ready;
}

void PulseConnection::close() {
    if (!m_loop)
        return;
    {
        PulseLock lock(m_loop);
        if (m_context) {
            // Removed first, since disconnecting ends in TERMINATED, which would otherwise be
            // reported as a loss.
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    // Called with the lock released: stopping waits for the loop's thread to end, and that thread
    // needs the lock to get there.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    m_lost = nullptr;
    m_connected = false;
}

bool PulseConnection::isReady() const {
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

QString PulseConnection::errorText() const {
    return QString::fromUtf8(
        pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_CONNECTIONTERMINATED));
}

// `done` is a reference because the callback changes it while this function sleeps.
bool PulseConnection::waitFor(pa_operation *op, const bool &done) {
    if (!op)
        return false;
    while (!done && pa_operation_get_state(op) == PA_OPERATION_RUNNING && isReady())
        pa_threaded_mainloop_wait(m_loop);
    pa_operation_unref(op);
    return done;
}

bool PulseConnection::waitReady(pa_stream *stream) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY)
            return true;
        // The connection is checked too, so a wait does not outlast it.
        if (!PA_STREAM_IS_GOOD(state) || !isReady())
            return false;
        pa_threaded_mainloop_wait(m_loop);
    }
}

QByteArray PulseConnection::defaultDevice(Direction direction) {
    if (!isReady())
        return {};
    DeviceQuery q;
    q.connection = this;
    if (!waitFor(pa_context_get_server_info(m_context, onServerInfo, &q), q.done))
        return {};
    const QByteArray name = direction == Direction::Output ? q.outputName : q.inputName;
    if (name.isEmpty())
        return {};
    // Still true from the first answer; left so, the second wait would return before the device's
    // answer came.
    q.done = false;
    pa_operation *op =
        direction == Direction::Output
            ? pa_context_get_sink_info_by_name(m_context, name.constData(), onDeviceInfo<pa_sink_info>, &q)
            : pa_context_get_source_info_by_name(m_context, name.constData(), onDeviceInfo<pa_source_info>, &q);
    waitFor(op, q.done);
    return q.found ? name : QByteArray();
}

void dropPulseStream(pa_stream *&stream) {
    if (!stream)
        return;
    // With the callbacks gone, the disconnect below cannot report the stream's end to its owner.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    // Clears the caller's own pointer, which makes a second call harmless.
    stream = nullptr;
}

pa_sample_spec pulseSampleFormat(const PcmFormat &format) {
    pa_sample_spec sampleFormat;
    // Every width but 16 becomes unsigned 8-bit, so callers must reject others beforehand, as the
    // capture device's open() does.
    sampleFormat.format = format.bitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8;
    sampleFormat.rate = uint32_t(format.sampleRate);
    // Narrowed to 8 bits: an unchecked 300 would become 44.
    sampleFormat.channels = uint8_t(format.channels);
    return sampleFormat;
}

QString pcmFormatText(const PcmFormat &format) {
    const QString channels = format.channels == 1   ? QStringLiteral("mono")
                             : format.channels == 2 ? QStringLiteral("stereo")
                                                    : QStringLiteral("%1 channels").arg(format.channels);
    return QStringLiteral("%1 Hz, %2 bits, %3")
        .arg(format.sampleRate)
        .arg(format.bitsPerSample)
        .arg(channels);
}
