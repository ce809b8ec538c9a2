/*
 * Records PCM through a QAudioSource: open() checks the format and builds the source, start() gets
 * the QIODevice it delivers through, and onReadyRead() passes the waiting bytes to the data
 * handler. A start that fails throws; a failure while recording reaches the error handler through
 * onStateChanged(). m_running tells both slots whether a recording is wanted, and m_inCall hides
 * state changes that our own calls cause.
 */
#include "platform/QtCaptureDevice.h"

#include "platform/AppError.h"
#include "platform/AudioDevices.h"
#include "platform/StreamProperties.h"

#include <QAudioSource>
#include <QIODevice>

namespace {
// Puts back the value it found instead of false, so a guard inside another's scope does not clear
// the flag early.
struct Guard {
    bool &flag;
    bool old;
    explicit Guard(bool &f) : flag(f), old(f) { flag = true; }
    ~Guard() { flag = old; }
};
}  // namespace

QtCaptureDevice::QtCaptureDevice(int bufferMs, QObject *parent) : QObject(parent), m_bufferMs(bufferMs) {
    // Before Qt Multimedia first connects to the sound server.
    StreamProperties::Announce();
}

QtCaptureDevice::~QtCaptureDevice() {
    Guard g(m_inCall);
    if (m_source) {
        m_source->disconnect(this);
        m_source->stop();
    }
}

void QtCaptureDevice::open(const PcmFormat &format) {
    if (m_source)
        close();
    static constexpr AudioDeviceWords words{
        "recording", "No recording device is available (is the sound server running?).",
        "The recording device"};
    // Comes before m_source is made: an exception here leaves the device closed.
    const QAudioDevice device = defaultCaptureDevice();
    const QAudioFormat qf = checkedAudioFormat(device, format, words);

    Guard g(m_inCall);
    m_source = std::make_unique<QAudioSource>(device, qf);
    m_source->setBufferSize(audioBufferBytes(format, m_bufferMs, 256));
    connect(m_source.get(), &QAudioSource::stateChanged, this, &QtCaptureDevice::onStateChanged);
    m_format = format;
    m_device = device;
}

void QtCaptureDevice::start() {
    if (!m_source)
        throw AppError(QStringLiteral("The recording device is not open."));
    if (m_running)
        return;
    Guard g(m_inCall);
    m_io = m_source->start();
    if (!m_io || m_source->error() != QAudio::NoError) {
        // Read before stop(), so the text describes the failed start whatever stop() does to the
        // error.
        const QAudio::Error err = m_source->error();
        m_io = nullptr;
        m_source->stop();
        throw AppError(err == QAudio::NoError
                           ? QStringLiteral("The recording device could not be started.")
                           : audioErrorText(err));
    }
    connect(m_io, &QIODevice::readyRead, this, &QtCaptureDevice::onReadyRead);
    m_running = true;
}

void QtCaptureDevice::stop() {
    if (!m_source || !m_running)
        return;
    Guard g(m_inCall);
    // Cleared first, so a readyRead during the shutdown is dropped. m_source stays, and start()
    // can follow without another open().
    m_running = false;
    if (m_io)
        m_io->disconnect(this);
    m_io = nullptr;
    m_source->stop();
}

void QtCaptureDevice::close() {
    stop();
    Guard g(m_inCall);
    if (m_source)
        m_source->disconnect(this);
    m_source.reset();
    m_device = QAudioDevice();
}

void QtCaptureDevice::onReadyRead() {
    if (!m_running || !m_io)
        return;
    // readyRead can come with nothing to read.
    const QByteArray bytes = m_io->readAll();
    if (!bytes.isEmpty() && m_data)
        m_data(bytes);
}

void QtCaptureDevice::onStateChanged(QAudio::State state) {
    if (m_inCall || !m_running || !m_source)
        return;
    const QAudio::Error err = m_source->error();
    if (state == QAudio::StoppedState && err != QAudio::NoError) {
        // Cleared before the handler runs, so a stop() from it returns at once. isOpen() stays
        // true until close().
        m_running = false;
        if (m_io)
            m_io->disconnect(this);
        m_io = nullptr;
        if (m_error)
            m_error(audioErrorText(err));
    }
}
