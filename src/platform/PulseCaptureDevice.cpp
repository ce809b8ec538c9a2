#include "platform/PulseCaptureDevice.h"

#include "platform/AppError.h"
#include "platform/PulseConnection.h"
#include "platform/StreamProperties.h"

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

void onStreamRead(pa_stream *s, size_t, void *userdata) {
    static_cast<PulseCaptureDevice::Shared *>(userdata)->read(s);
}

}  // namespace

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
    const pa_sample_spec sampleFormat = pulseSampleSpec(m_format);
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
    m_watchdog.start(kFirstDataLimitMs);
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
    const qint64 last = m_shared->lastDataMs;
    const qint64 now = m_shared->clock.elapsed();
    // Before the first sound the clock runs from the start (the stream was made then).
    const qint64 deadline = last < 0 ? m_startedAtMs + kFirstDataLimitMs : last + kSilentLimitMs;
    if (now >= deadline)
        fail(QString::fromLatin1(kLost));
    else
        m_watchdog.start(int(deadline - now));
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
