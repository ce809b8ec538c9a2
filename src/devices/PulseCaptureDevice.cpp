// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/PulseCaptureDevice.h"

#include "platform/AppError.h"
#include "devices/PulseConnection.h"
#include "platform/StreamProperties.h"

#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <utility>

namespace {

const char kMissing[] = "No recording device is available (is the sound server running?).";
const char kLost[] = "The sound device stopped working or was removed.";

}  // namespace

// The server's thread writes the captured sound here; the UI thread takes it. The mainloop
// and the objects on it are only touched with the loop's lock held.
struct PulseCaptureDevice::Shared {
    PulseConnection connection;
    // The server's thread ends before anything it touches goes.
    ~Shared() { connection.close(); }
    pa_stream *stream = nullptr;

    QPointer<PulseCaptureDevice> owner;  // read on the server's thread only to post to it
    int frameBytes = 1;
    char silence = 0;
    qint64 keepBytes = 0;
    qint64 pieceBytes = 1;  // what the handler takes at a time: handed over once this much waits

    QMutex mutex;  // guards captured and lostBytes
    QByteArray captured;
    qint64 lostBytes = 0;
    std::atomic<bool> handOverPosted{false};
    std::atomic<bool> running{false};       // set while the stream is wanted
    std::atomic<bool> failurePosted{false};
    QElapsedTimer clock;                     // started once; monotonic
    std::atomic<qint64> lastDataMs{-1};      // clock value of the last sound, -1 before any
    std::atomic<quint64> pings{0};           // questions asked of the server

    // Called on the server's thread with the server's answer to question `ping`.
    void answered(quint64 ping) {
        if (owner)
            QMetaObject::invokeMethod(
                owner.data(),
                [o = owner, ping] {
                    if (o)
                        o->serverAnswered(ping);
                },
                Qt::QueuedConnection);
    }

    // Called on the server's thread: the stream has sound to read.
    void read(pa_stream *s) {
        bool any = false;
        bool whole = false;
        for (;;) {
            const void *data = nullptr;
            size_t n = 0;
            if (pa_stream_peek(s, &data, &n) < 0 || n == 0)
                break;
            {
                QMutexLocker lock(&mutex);
                if (data)
                    captured.append(static_cast<const char *>(data), qsizetype(n));
                else  // a hole: the server lost this much; keep the timing with silence
                    captured.append(QByteArray(qsizetype(n), silence));
                if (captured.size() > keepBytes) {
                    const qsizetype drop = (captured.size() - keepBytes + frameBytes - 1) / frameBytes * frameBytes;
                    captured.remove(0, std::min(drop, captured.size()));
                    lostBytes += drop;
                }
                whole = captured.size() >= pieceBytes || lostBytes > 0;
            }
            pa_stream_drop(s);
            any = true;
        }
        if (!any)
            return;
        lastDataMs = clock.elapsed();
        // The UI thread is woken once a whole piece waits, whatever pieces the server sends.
        if (whole && !handOverPosted.exchange(true) && owner)
            QMetaObject::invokeMethod(owner.data(), [o = owner] { if (o) o->handOver(); }, Qt::QueuedConnection);
    }

    QByteArray sourceName;  // the input the stream records from; touched with the loop's lock

    // Called on the server's thread (lock held) when the server moved the stream to another
    // input: asks whether the old one is still there, then tells the UI thread.
    void moved(pa_stream *s);
    void tellMoved(const QByteArray &from, const QByteArray &to, bool removed) {
        if (!owner)
            return;
        QMetaObject::invokeMethod(
            owner.data(),
            [o = owner, f = QString::fromUtf8(from), t = QString::fromUtf8(to), removed] {
                if (o)
                    o->inputMoved(f, t, removed);
            },
            Qt::QueuedConnection);
    }

    // Called on the server's thread when the stream or the connection ends by itself.
    void ended() {
        if (!running || failurePosted.exchange(true) || !owner)
            return;
        QMetaObject::invokeMethod(
            owner.data(), [o = owner] { if (o) o->fail(QString::fromLatin1(kLost)); }, Qt::QueuedConnection);
    }
};

namespace {

void onStreamState(pa_stream *s, void *userdata) {
    auto *shared = static_cast<PulseCaptureDevice::Shared *>(userdata);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
        shared->ended();
    shared->connection.signal();
}

// One question waits at a time: the answer is to the last one asked.
void onPingAnswer(pa_context *, const pa_server_info *, void *userdata) {
    auto *shared = static_cast<PulseCaptureDevice::Shared *>(userdata);
    shared->answered(shared->pings.load());
}

struct MoveCheck {
    PulseCaptureDevice::Shared *shared;
    QByteArray from, to;
    bool found = false;
};

void onMovedFromInfo(pa_context *, const pa_source_info *info, int eol, void *userdata) {
    auto *q = static_cast<MoveCheck *>(userdata);
    if (eol == 0) {
        if (info)
            q->found = true;
        return;
    }
    q->shared->tellMoved(q->from, q->to, !q->found);
    delete q;
}

void onStreamMoved(pa_stream *s, void *userdata) {
    static_cast<PulseCaptureDevice::Shared *>(userdata)->moved(s);
}

void onStreamRead(pa_stream *s, size_t, void *userdata) {
    static_cast<PulseCaptureDevice::Shared *>(userdata)->read(s);
}

}  // namespace

void PulseCaptureDevice::Shared::moved(pa_stream *s) {
    const char *name = pa_stream_get_device_name(s);
    const QByteArray to = name ? QByteArray(name) : QByteArray();
    const QByteArray from = std::exchange(sourceName, to);
    if (from == to)
        return;
    auto *q = new MoveCheck{this, from, to};
    pa_context *context = connection.context();
    pa_operation *op = context && !from.isEmpty()
                           ? pa_context_get_source_info_by_name(context, from.constData(), onMovedFromInfo, q)
                           : nullptr;
    if (op) {
        pa_operation_unref(op);
        return;
    }
    tellMoved(from, to, true);
    delete q;
}

PulseCaptureDevice::PulseCaptureDevice(int bufferMs, QObject *parent) : QObject(parent), m_bufferMs(bufferMs) {
    // Before the first connection to the sound server: it names our stream.
    StreamProperties::Announce();
    // The watchdog wakes only when the input would have been silent too long if nothing came
    // since it last looked: while sound flows that is once per SilentLimitMs.
    m_watchdog.setSingleShot(true);
    m_watchdog.setTimerType(Qt::PreciseTimer);
    connect(&m_watchdog, &QTimer::timeout, this, &PulseCaptureDevice::checkAlive);
}

PulseCaptureDevice::~PulseCaptureDevice() {
    disconnectStream();
    disconnectServer();
}

bool PulseCaptureDevice::isOpen() const { return m_shared != nullptr; }

void PulseCaptureDevice::open(const PcmFormat &format) {
    if (m_shared)
        close();
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        throw AppError(QStringLiteral("Unsupported sample width: %1 bits.").arg(format.bitsPerSample));
    if (format.channels < 1 || format.channels > int(PA_CHANNELS_MAX) || format.sampleRate <= 0
        || format.sampleRate > int(PA_RATE_MAX))
        throw AppError(QStringLiteral("Invalid recording format: %1.").arg(pcmFormatText(format)));

    auto shared = std::make_shared<Shared>();
    shared->owner = this;
    shared->frameBytes = format.channels * (format.bitsPerSample / 8);
    shared->silence = format.bitsPerSample == 8 ? char(0x80) : char(0);
    shared->keepBytes = std::max<qint64>(shared->frameBytes,
                                         qint64(format.sampleRate) * shared->frameBytes * kKeepMs / 1000);
    shared->clock.start();
    PulseCaptureDevice::Shared *raw = shared.get();
    QByteArray source;
    if (shared->connection.open([raw] { raw->ended(); })) {
        PulseLock lock(shared->connection.loop());
        source = shared->connection.defaultDevice(PulseConnection::Direction::Input);
    }
    if (source.isEmpty())
        throw AppError(QString::fromLatin1(kMissing));  // `shared` closes the connection
    m_shared = shared;
    m_format = format;
    m_sourceName = QString::fromUtf8(source);
}

void PulseCaptureDevice::start() {
    if (!m_shared)
        throw AppError(QStringLiteral("The recording device is not open."));
    if (m_running)
        return;
    Shared &s = *m_shared;
    const pa_sample_spec sampleFormat = pulseSampleFormat(m_format);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // The server hands sound over in pieces of bufferMs, or of what the handler takes at a
    // time where that is more (up to kLongestPieceMs): one wake-up per buffer at low rates.
    const qint64 bytesPerSec = qint64(m_format.sampleRate) * s.frameBytes;
    const qint64 least = bytesPerSec * m_bufferMs / 1000;
    const qint64 most = std::max(least, bytesPerSec * kLongestPieceMs / 1000);
    const qint64 piece = std::clamp(m_deliveryBytes, least, most);
    attr.fragsize = uint32_t(std::max<qint64>(s.frameBytes, piece / s.frameBytes * s.frameBytes));
    s.pieceBytes = attr.fragsize;

    {
        QMutexLocker lock(&s.mutex);
        s.captured.clear();
        s.lostBytes = 0;
    }
    s.lastDataMs = -1;
    s.failurePosted = false;

    QString error;
    {
        PulseLock lock(s.connection.loop());
        if (!s.connection.isReady()) {
            error = QStringLiteral("The sound server is no longer running.");
        } else {
            s.stream = pa_stream_new(s.connection.context(), "Sentrel recording", &sampleFormat, nullptr);
            if (!s.stream) {
                error = s.connection.errorText();
            } else {
                pa_stream_set_state_callback(s.stream, onStreamState, &s);
                pa_stream_set_read_callback(s.stream, onStreamRead, &s);
                pa_stream_set_moved_callback(s.stream, onStreamMoved, &s);
                s.sourceName = m_sourceName.toUtf8();
                const QByteArray source = m_sourceName.toUtf8();
                if (pa_stream_connect_record(s.stream, source.constData(), &attr, PA_STREAM_ADJUST_LATENCY)
                        < 0
                    || !s.connection.waitReady(s.stream))
                    error = s.connection.errorText();
            }
        }
        if (error.isEmpty())
            s.running = true;
    }
    if (!error.isEmpty()) {
        disconnectStream();
        throw AppError(QStringLiteral("The recording device could not be started: %1").arg(error));
    }
    m_running = true;
    m_startedAtMs = s.clock.elapsed();
    m_countFromMs = m_startedAtMs;
    m_ping = 0;
    armWatchdog(kFirstDataLimitMs);
}

void PulseCaptureDevice::armWatchdog(qint64 inMs) {
    inMs = std::max<qint64>(1, inMs);
    m_checkDueMs = m_shared->clock.elapsed() + inMs;
    m_watchdog.start(int(inMs));
}

void PulseCaptureDevice::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_watchdog.stop();
    disconnectStream();
    if (m_shared) {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->captured.clear();
        m_shared->lostBytes = 0;
    }
}

void PulseCaptureDevice::close() {
    stop();
    disconnectServer();
}

void PulseCaptureDevice::disconnectStream() {
    if (!m_shared || !m_shared->connection.isOpen())
        return;
    Shared &s = *m_shared;
    s.running = false;
    PulseLock lock(s.connection.loop());
    dropPulseStream(s.stream);
}

void PulseCaptureDevice::disconnectServer() {
    if (!m_shared)
        return;
    std::shared_ptr<Shared> shared = std::exchange(m_shared, nullptr);
    m_sourceName.clear();
    if (shared->connection.isOpen()) {
        PulseLock lock(shared->connection.loop());
        dropPulseStream(shared->stream);
    }
    shared->connection.close();
}

void PulseCaptureDevice::handOverWaiting() { handOver(); }

void PulseCaptureDevice::handOver() {
    if (!m_shared)
        return;
    Shared &s = *m_shared;
    s.handOverPosted = false;
    QByteArray bytes;
    qint64 lost = 0;
    {
        QMutexLocker lock(&s.mutex);
        bytes.swap(s.captured);
        lost = std::exchange(s.lostBytes, 0);
    }
    if (!m_running)
        return;
    if (lost > 0 && m_loss)
        m_loss(lost);
    if (!bytes.isEmpty() && m_running && m_data)
        m_data(bytes);
}

void PulseCaptureDevice::checkAlive() {
    if (!m_running || !m_shared)
        return;
    Shared &s = *m_shared;
    const qint64 now = s.clock.elapsed();
    // Woken late: this process was held (stopped, or the machine slept), and the sound the
    // server kept meanwhile has not been read yet. That time is no silence of the input.
    if (now - m_checkDueMs > kLateMs) {
        m_countFromMs = now;
        m_ping = 0;
        armWatchdog(kSilentLimitMs);
        return;
    }
    const qint64 last = s.lastDataMs;
    // Before the first sound the clock runs from the start (the stream was made then).
    const qint64 deadline = last < 0 && m_countFromMs == m_startedAtMs
                                ? m_startedAtMs + kFirstDataLimitMs
                                : std::max(last, m_countFromMs) + kSilentLimitMs;
    if (now < deadline) {
        m_ping = 0;
        armWatchdog(deadline - now);
        return;
    }
    // Silent too long, as far as this process can tell: the server's answer comes after the
    // sound it sent before it, so it tells whether the silence is the input's.
    if (m_ping == 0) {
        m_ping = ++s.pings;
        m_lastDataAtPing = last;
        pa_operation *op = nullptr;
        {
            PulseLock lock(s.connection.loop());
            if (s.connection.context())
                op = pa_context_get_server_info(s.connection.context(), onPingAnswer, &s);
            if (op)
                pa_operation_unref(op);
        }
        if (!op) {
            fail(QString::fromLatin1(kLost));
            return;
        }
    }
    // No answer yet: the server itself may be held; look again later.
    armWatchdog(kSilentLimitMs);
}

void PulseCaptureDevice::serverAnswered(quint64 ping) {
    if (!m_running || !m_shared || ping != m_ping)
        return;
    m_ping = 0;
    if (m_shared->lastDataMs != m_lastDataAtPing) {
        checkAlive();  // sound came after all: the silence is counted from it
        return;
    }
    fail(QString::fromLatin1(kLost));
}

void PulseCaptureDevice::inputMoved(const QString &from, const QString &to, bool removed) {
    if (!m_running)
        return;
    m_sourceName = to;
    const QString text =
        removed ? QStringLiteral("The input in use (%1) was removed; the recording goes on from %2.")
                      .arg(from, to)
                : QStringLiteral("The input changed from %1 to %2; the recording goes on.").arg(from, to);
    if (m_notice)
        m_notice(text);
}

void PulseCaptureDevice::fail(const QString &message) {
    if (!m_running)
        return;
    // What came before the failure still goes to the handler first.
    handOver();
    if (!m_running)
        return;
    stop();
    if (m_error)
        m_error(message);
}
