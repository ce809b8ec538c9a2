// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/PulsePlaybackDevice.h"

#include "platform/AppError.h"
#include "devices/PulseConnection.h"
#include "platform/StreamProperties.h"

#include <QByteArray>
#include <QPointer>
#include <algorithm>
#include <pulse/operation.h>

namespace {

const char kMissing[] = "No sound output device is available (is the sound server running?).";
const char kLost[] = "The sound device stopped working or was removed.";

// The most taken from the source at a time.
constexpr qint64 kSourceChunkBytes = 16384;

}  // namespace

// What the server's thread and the UI thread share. Everything below the connection is
// guarded by the loop's lock.
struct PulsePlaybackDevice::Shared {
    PulseConnection connection;
    // The server's thread ends before anything it touches goes.
    ~Shared() { connection.close(); }
    QPointer<PulsePlaybackDevice> owner;  // read on the server's thread only to post to it
    pa_stream *stream = nullptr;
    int frameBytes = 1;
    qint64 aheadBytes = 1;  // what the UI thread keeps waiting here, at most

    QByteArray queue;    // taken from the source, not yet given to the server
    qsizetype head = 0;  // first byte of queue not yet given
    bool sourceEnded = false;
    bool drainStarted = false;
    qint64 writtenBytes = 0;  // given to the server in this run
    quint64 run = 0;          // the UI thread's run the stream belongs to
    bool running = false;
    bool refillPosted = false;
    bool failurePosted = false;

    qsizetype waiting() const { return queue.size() - head; }

    template <typename F>
    void post(F f) {
        if (owner)
            QMetaObject::invokeMethod(
                owner.data(),
                [o = owner, f] {
                    if (o)
                        f(o.data());
                },
                Qt::QueuedConnection);
    }

    // Gives the server what it asks for from the queue; asks the UI thread for more once
    // half of the queue is used; drains the stream once the source has ended and all of it
    // was given. Lock held; any thread.
    void feed();

    // The server has played everything; latencyUs of it is still on its way to be heard.
    void drained(qint64 latencyUs) {
        const quint64 r = run;
        post([r, latencyUs](PulsePlaybackDevice *d) { d->drainedByServer(r, latencyUs); });
    }

    // The stream or the connection ended by itself.
    void lost() {
        if (!running || failurePosted)
            return;
        failurePosted = true;
        const quint64 r = run;
        post([r](PulsePlaybackDevice *d) { d->fail(r, QString::fromLatin1(kLost)); });
    }
};

namespace {

using Shared = PulsePlaybackDevice::Shared;

void onStreamState(pa_stream *s, void *userdata) {
    auto *shared = static_cast<Shared *>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (s == shared->stream && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED))
        shared->lost();
    shared->connection.signal();
}

void onStreamWrite(pa_stream *s, size_t, void *userdata) {
    auto *shared = static_cast<Shared *>(userdata);
    if (s == shared->stream)
        shared->feed();
}

// The server has played what it was given; the output's latency is still to be heard.
void onTimingAfterDrain(pa_stream *s, int, void *userdata) {
    auto *shared = static_cast<Shared *>(userdata);
    if (s != shared->stream || !shared->running)
        return;
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(s, &latency, &negative) < 0 || negative)
        latency = 0;
    shared->drained(qint64(latency));
}

void onDrained(pa_stream *s, int success, void *userdata) {
    auto *shared = static_cast<Shared *>(userdata);
    if (s != shared->stream || !shared->running || !success)
        return;
    if (pa_operation *op = pa_stream_update_timing_info(s, onTimingAfterDrain, shared))
        pa_operation_unref(op);
    else
        onTimingAfterDrain(s, 0, shared);
}

}  // namespace

void PulsePlaybackDevice::Shared::feed() {
    if (!running || !stream || pa_stream_get_state(stream) != PA_STREAM_READY)
        return;
    const size_t room = pa_stream_writable_size(stream);
    if (room != size_t(-1)) {
        const qint64 n = std::min<qint64>(qint64(room), waiting()) / frameBytes * frameBytes;
        if (n > 0
            && pa_stream_write(stream, queue.constData() + head, size_t(n), nullptr, 0, PA_SEEK_RELATIVE)
                   == 0) {
            head += n;
            writtenBytes += n;
        }
    }
    if (!sourceEnded && waiting() < aheadBytes / 2 && !refillPosted) {
        refillPosted = true;
        const quint64 r = run;
        post([r](PulsePlaybackDevice *d) { d->refill(r); });
    }
    if (sourceEnded && waiting() < frameBytes && !drainStarted) {
        drainStarted = true;
        if (writtenBytes == 0)
            drained(0);
        else if (pa_operation *op = pa_stream_drain(stream, onDrained, this))
            pa_operation_unref(op);
        else
            lost();
    }
}

PulsePlaybackDevice::PulsePlaybackDevice(int bufferMs, QObject *parent)
    : QObject(parent), m_bufferMs(std::max(bufferMs, 20)) {
    // Before the first connection to the sound server: it names our stream.
    StreamProperties::Announce();
    m_tailTimer.setSingleShot(true);
    m_tailTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tailTimer, &QTimer::timeout, this, &PulsePlaybackDevice::finishDrain);
}

PulsePlaybackDevice::~PulsePlaybackDevice() {
    close();
}

bool PulsePlaybackDevice::isOpen() const {
    return m_shared != nullptr;
}

void PulsePlaybackDevice::open(const PcmFormat &format) {
    if (m_shared)
        close();
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        throw AppError(QStringLiteral("Unsupported sample width: %1 bits.").arg(format.bitsPerSample));
    const pa_sample_spec sampleFormat = pulseSampleFormat(format);
    if (format.channels < 1 || format.channels > int(PA_CHANNELS_MAX) || format.sampleRate < kLowestRate
        || format.sampleRate > kHighestRate || !pa_sample_spec_valid(&sampleFormat))
        throw AppError(
            QStringLiteral("The sound output does not accept the format %1.").arg(pcmFormatText(format)));

    auto shared = std::make_shared<Shared>();
    shared->owner = this;
    shared->frameBytes = format.channels * (format.bitsPerSample / 8);
    Shared *raw = shared.get();
    QByteArray sink;
    if (shared->connection.open([raw] { raw->lost(); })) {
        PulseLock lock(shared->connection.loop());
        sink = shared->connection.defaultDevice(PulseConnection::Direction::Output);
    }
    if (sink.isEmpty())
        throw AppError(QString::fromLatin1(kMissing));  // `shared` closes the connection
    m_shared = shared;
    m_format = format;
    m_sinkName = QString::fromUtf8(sink);
}

void PulsePlaybackDevice::start(Source source) {
    if (!m_shared)
        throw AppError(QStringLiteral("The sound output is not open."));
    stop();
    Shared &s = *m_shared;
    const qint64 bytesPerSec = qint64(m_format.sampleRate) * s.frameBytes;
    const qint64 buffer =
        std::max<qint64>(s.frameBytes, bytesPerSec * m_bufferMs / 1000 / s.frameBytes * s.frameBytes);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(buffer);
    // The server starts playing once a quarter of the buffer is in (a sound shorter than
    // that starts with the drain); after a gap it starts again as soon.
    attr.prebuf = uint32_t(std::max<qint64>(s.frameBytes, buffer / 4 / s.frameBytes * s.frameBytes));
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    const pa_sample_spec sampleFormat = pulseSampleFormat(m_format);

    PulseLock lock(s.connection.loop());
    QString error;
    if (!s.connection.isReady()) {
        error = QStringLiteral("The sound server is no longer running.");
    } else {
        s.stream = pa_stream_new(s.connection.context(), "Sentrel playback", &sampleFormat, nullptr);
        if (!s.stream) {
            error = s.connection.errorText();
        } else {
            pa_stream_set_state_callback(s.stream, onStreamState, &s);
            pa_stream_set_write_callback(s.stream, onStreamWrite, &s);
            // No output named: the server plays where it (or the user, in the volume
            // control) routes our streams, by default on its default output.
            const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                                                 | PA_STREAM_ADJUST_LATENCY);
            if (pa_stream_connect_playback(s.stream, nullptr, &attr, flags, nullptr, nullptr) < 0
                || !s.connection.waitReady(s.stream))
                error = s.connection.errorText();
        }
    }
    if (!error.isEmpty()) {
        dropPulseStream(s.stream);
        throw AppError(QStringLiteral("The sound output could not be started: %1").arg(error));
    }
    if (const char *name = pa_stream_get_device_name(s.stream))
        m_sinkName = QString::fromUtf8(name);
    s.aheadBytes = 2 * buffer;
    s.run = ++m_run;
    s.running = true;
    s.refillPosted = true;
    m_source = std::move(source);
    m_playing = true;
    // The source is asked from the event loop, never from inside this call.
    const quint64 r = s.run;
    s.post([r](PulsePlaybackDevice *d) { d->refill(r); });
}

void PulsePlaybackDevice::refill(quint64 run) {
    if (!m_shared || run != m_run || !m_playing)
        return;
    Shared &s = *m_shared;
    qint64 wanted = 0;
    bool ended = false;
    {
        PulseLock lock(s.connection.loop());
        s.refillPosted = false;
        wanted = s.aheadBytes - s.waiting();
        ended = s.sourceEnded;
    }
    QByteArray taken;
    while (!ended && taken.size() < wanted) {
        const qint64 ask = std::min<qint64>(kSourceChunkBytes, wanted - taken.size());
        const qsizetype at = taken.size();
        taken.resize(at + ask);
        const qint64 n = m_source ? m_source(taken.data() + at, ask) : 0;
        taken.resize(at + std::clamp<qint64>(n, 0, ask));
        if (n <= 0)
            ended = true;
        if (run != m_run || !m_shared)
            return;  // the source's owner stopped or moved the playback
    }
    if (ended)
        m_source = {};
    PulseLock lock(s.connection.loop());
    if (s.head > 0) {
        s.queue.remove(0, s.head);
        s.head = 0;
    }
    s.queue.append(taken);
    s.sourceEnded = ended;
    s.feed();
}

void PulsePlaybackDevice::drainedByServer(quint64 run, qint64 latencyUs) {
    if (run != m_run || !m_playing || m_serverDrained)
        return;
    m_serverDrained = true;
    m_tailMs = (latencyUs + 999) / 1000;
    if (!m_suspended)
        m_tailTimer.start(int(m_tailMs));
}

void PulsePlaybackDevice::finishDrain() {
    if (!m_playing || !m_shared)
        return;
    {
        Shared &s = *m_shared;
        PulseLock lock(s.connection.loop());
        m_finalUs =
            s.writtenBytes * 1000000 / std::max<qint64>(1, qint64(m_format.sampleRate) * s.frameBytes);
    }
    m_playing = false;
    if (m_drained)
        m_drained();
}

void PulsePlaybackDevice::fail(quint64 run, const QString &message) {
    if (run != m_run || !m_playing)
        return;
    stop();
    if (m_error)
        m_error(message);
}

void PulsePlaybackDevice::suspend() {
    if (!m_playing || m_suspended || !m_shared)
        return;
    m_suspended = true;
    m_tailTimer.stop();  // started again when resumed
    Shared &s = *m_shared;
    PulseLock lock(s.connection.loop());
    if (s.stream)
        if (pa_operation *op = pa_stream_cork(s.stream, 1, nullptr, nullptr))
            pa_operation_unref(op);
}

void PulsePlaybackDevice::resume() {
    if (!m_playing || !m_suspended || !m_shared)
        return;
    m_suspended = false;
    {
        Shared &s = *m_shared;
        PulseLock lock(s.connection.loop());
        if (s.stream)
            if (pa_operation *op = pa_stream_cork(s.stream, 0, nullptr, nullptr))
                pa_operation_unref(op);
    }
    if (m_serverDrained)
        m_tailTimer.start(int(m_tailMs));
}

void PulsePlaybackDevice::stop() {
    m_tailTimer.stop();
    ++m_run;
    m_playing = false;
    m_suspended = false;
    m_serverDrained = false;
    m_finalUs = -1;
    m_lastUs = 0;
    m_source = {};
    disconnectStream();
}

void PulsePlaybackDevice::disconnectStream() {
    if (!m_shared)
        return;
    Shared &s = *m_shared;
    PulseLock lock(s.connection.loop());
    s.running = false;
    dropPulseStream(s.stream);
    s.queue.clear();
    s.head = 0;
    s.sourceEnded = false;
    s.drainStarted = false;
    s.writtenBytes = 0;
    s.refillPosted = false;
    s.failurePosted = false;
}

void PulsePlaybackDevice::close() {
    stop();
    if (m_shared)
        m_shared->connection.close();
    m_shared.reset();
    m_sinkName.clear();
}

qint64 PulsePlaybackDevice::playedUs() const {
    if (m_finalUs >= 0)
        return m_finalUs;
    if (!m_shared)
        return 0;
    Shared &s = *m_shared;
    PulseLock lock(s.connection.loop());
    pa_usec_t t = 0;
    if (!s.stream || pa_stream_get_state(s.stream) != PA_STREAM_READY || pa_stream_get_time(s.stream, &t) < 0)
        return m_lastUs;
    const qint64 given =
        s.writtenBytes * 1000000 / std::max<qint64>(1, qint64(m_format.sampleRate) * s.frameBytes);
    m_lastUs = std::max(m_lastUs, std::min<qint64>(qint64(t), given));
    return m_lastUs;
}
