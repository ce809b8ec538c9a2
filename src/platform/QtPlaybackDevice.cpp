#include "platform/QtPlaybackDevice.h"

#include "platform/AppError.h"
#include "platform/AudioDevices.h"
#include "platform/StreamProperties.h"

#include <QAudioSink>
#include <QIODevice>

namespace {

struct Guard {
    bool &flag;
    bool old;
    explicit Guard(bool &f) : flag(f), old(f) { flag = true; }
    ~Guard() { flag = old; }
};

// Read-only sequential device that asks the source for bytes; once the source has given
// 0 bytes it stays at its end and reports that once.
class PullDevice final : public QIODevice {
public:
    PullDevice(PlaybackDevice::Source source, std::function<void()> ended)
        : m_source(std::move(source)), m_ended(std::move(ended)) {}
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_atEnd; }
    qint64 bytesAvailable() const override {
        return m_atEnd ? QIODevice::bytesAvailable() : QIODevice::bytesAvailable() + 65536;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        if (m_atEnd || maxSize <= 0)
            return 0;
        const qint64 n = m_source ? m_source(data, maxSize) : 0;
        if (n <= 0) {
            m_atEnd = true;
            if (m_ended)
                m_ended();
            return 0;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    PlaybackDevice::Source m_source;
    std::function<void()> m_ended;
    bool m_atEnd = false;
};

}  // namespace

QtPlaybackDevice::QtPlaybackDevice(int bufferMs, QObject *parent) : QObject(parent), m_bufferMs(bufferMs) {
    // Before Qt Multimedia first connects to the sound server.
    StreamProperties::Announce();
    m_tailTimer.setSingleShot(true);
    connect(&m_tailTimer, &QTimer::timeout, this, &QtPlaybackDevice::finishDrain);
}

QtPlaybackDevice::~QtPlaybackDevice() {
    Guard g(m_inCall);
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
    }
}

void QtPlaybackDevice::open(const PcmFormat &format) {
    if (m_sink)
        close();
    static constexpr AudioDeviceWords words{
        "playback", "No sound output device is available (is the sound server running?).",
        "The sound output"};
    const QAudioDevice device = defaultPlaybackDevice();
    const QAudioFormat qf = checkedAudioFormat(device, format, words);

    Guard g(m_inCall);
    m_sink = std::make_unique<QAudioSink>(device, qf);
    m_bufferBytes = audioBufferBytes(format, m_bufferMs, 512);
    m_sink->setBufferSize(m_bufferBytes);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &QtPlaybackDevice::onStateChanged);
    m_format = format;
    m_device = device;
    // The sink reports idle about 90 ms before its last audio is heard; wait out the
    // buffer plus the server's own latency before saying the audio has been played.
    m_tailMs = m_bufferMs + 100;
}

void QtPlaybackDevice::start(Source source) {
    if (!m_sink)
        throw AppError(QStringLiteral("The sound output is not open."));
    stop();
    Guard g(m_inCall);
    m_sourceEnded = false;
    m_pull = std::make_unique<PullDevice>(std::move(source), [this] { onSourceEnded(); });
    m_pull->open(QIODevice::ReadOnly);
    // Qt 6.4 leaves the sink with three quarters of its buffer after each start; a few moves
    // while playing shrink it to nothing and the sink stops asking for sound. Every start
    // gets the whole buffer again.
    m_sink->setBufferSize(m_bufferBytes);
    m_sink->start(m_pull.get());
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        const QAudio::Error err = m_sink->error();
        m_sink->stop();
        m_pull.reset();
        throw AppError(audioErrorText(err));
    }
    m_playing = true;
}

void QtPlaybackDevice::suspend() {
    if (!m_sink || !m_playing)
        return;
    Guard g(m_inCall);
    m_sink->suspend();
    if (m_tailTimer.isActive())
        m_tailTimer.stop();  // started again when resumed
}

void QtPlaybackDevice::resume() {
    if (!m_sink || !m_playing)
        return;
    Guard g(m_inCall);
    m_sink->resume();
    if (m_sourceEnded && m_sink->state() == QAudio::IdleState)
        m_tailTimer.start(m_tailMs);
}

void QtPlaybackDevice::stop() {
    m_tailTimer.stop();
    if (!m_sink)
        return;
    Guard g(m_inCall);
    m_playing = false;
    m_sink->stop();
    m_pull.reset();
}

void QtPlaybackDevice::close() {
    stop();
    Guard g(m_inCall);
    if (m_sink)
        m_sink->disconnect(this);
    m_sink.reset();
    m_device = QAudioDevice();
}

qint64 QtPlaybackDevice::playedUs() const {
    return m_sink ? m_sink->processedUSecs() : 0;
}

void QtPlaybackDevice::onSourceEnded() {
    m_sourceEnded = true;
    // The sink may already be idle (the source was slow), in which case no state change
    // follows; look once the sink has finished the read that ended the source.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_playing && m_sourceEnded && m_sink && m_sink->state() == QAudio::IdleState
                && !m_tailTimer.isActive())
                m_tailTimer.start(m_tailMs);
        },
        Qt::QueuedConnection);
}

void QtPlaybackDevice::onStateChanged(QAudio::State state) {
    if (m_inCall || !m_playing || !m_sink)
        return;
    const QAudio::Error err = m_sink->error();
    if (state == QAudio::IdleState && m_sourceEnded) {
        if (!m_tailTimer.isActive())
            m_tailTimer.start(m_tailMs);
        return;
    }
    if (state == QAudio::StoppedState && err != QAudio::NoError && err != QAudio::UnderrunError) {
        m_tailTimer.stop();
        m_playing = false;
        if (m_error)
            m_error(audioErrorText(err));
    }
}

void QtPlaybackDevice::finishDrain() {
    if (!m_playing)
        return;
    m_playing = false;
    if (m_drained)
        m_drained();
}
