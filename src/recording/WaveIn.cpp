#include "recording/WaveIn.h"

#include "platform/AppError.h"

#include <algorithm>
#include <utility>

namespace {

// Texts of the input's errors: the failing step, a line feed, a carriage return, then the
// system's text.
QString stepError(const char *step, const QString &systemText) {
    return QString::fromLatin1(step) + QStringLiteral("\n\r") + systemText;
}

class FlagGuard {
public:
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

}  // namespace

TMMWaveIn::TMMWaveIn(CaptureDevice &device) : m_device(device) {
    m_device.setDataHandler([this](const QByteArray &bytes) { onData(bytes); });
    m_device.setErrorHandler([this](const QString &message) { onDeviceError(message); });
}

TMMWaveIn::~TMMWaveIn() {
    // No notifications from a dying input: the handlers may belong to objects already gone.
    m_device.setDataHandler(nullptr);
    m_device.setErrorHandler(nullptr);
    if (m_opened) {
        try {
            m_device.stop();
            m_device.close();
        } catch (const AppError &) {
        }
    }
}

void TMMWaveIn::SetSampleRate(int hz) {
    m_sampleRate = std::clamp(hz, kMinSampleRate, kMaxSampleRate);
    rebuildPcmFormat();
}

void TMMWaveIn::SetBitLength(int bits) {
    m_bitLength = bits == 16 ? 16 : 8;
    rebuildPcmFormat();
}

void TMMWaveIn::SetMode(WaveInMode mode) {
    m_mode = mode;
    rebuildPcmFormat();
}

void TMMWaveIn::SetWaveFormat(const WaveFormat &format) {
    const bool validPcm = format.isPcm() && (format.bitsPerSample == 8 || format.bitsPerSample == 16)
                          && (format.channels == 1 || format.channels == 2);
    if (!validPcm) {
        m_waveFormat = format;
        return;
    }
    m_sampleRate = std::clamp<qint64>(format.samplesPerSec, kMinSampleRate, kMaxSampleRate);
    m_bitLength = format.bitsPerSample;
    m_mode = format.channels == 2 ? WaveInMode::Stereo : WaveInMode::Mono;
    rebuildPcmFormat();
}

void TMMWaveIn::rebuildPcmFormat() {
    m_waveFormat = WaveFormat::pcm(static_cast<uint32_t>(m_sampleRate), static_cast<uint16_t>(m_bitLength),
                                   static_cast<uint16_t>(Channels()));
}

void TMMWaveIn::SetBufferSize(int bytes) {
    m_bufferSize = std::max(1, bytes);
}

void TMMWaveIn::SetNumBuffers(int count) {
    m_numBuffers = std::max(1, count);
}

PcmFormat TMMWaveIn::captureFormat() const {
    PcmFormat f;
    if (!m_waveFormat.isPcm()) {
        // Encoded on the way: the encoder takes 16-bit PCM in the format's own layout.
        f.sampleRate = static_cast<int>(m_waveFormat.samplesPerSec);
        f.bitsPerSample = 16;
        f.channels = m_waveFormat.channels;
        return f;
    }
    f.sampleRate = m_sampleRate;
    f.bitsPerSample = m_bitLength;
    f.channels = Channels();
    return f;
}

void TMMWaveIn::Open() {
    if (m_opened)
        return;
    std::unique_ptr<StreamEncoder> encoder;
    if (!m_waveFormat.isPcm()) {
        if (!EncoderFactory)
            throw AppError(stepError("WaveInOpen:", QStringLiteral("The recording format is not supported.")));
        try {
            encoder = EncoderFactory(m_waveFormat);
        } catch (const AppError &e) {
            throw AppError(stepError("WaveInOpen:", e.message()));
        }
    }
    const PcmFormat format = captureFormat();
    try {
        m_device.open(format);
    } catch (const AppError &e) {
        throw AppError(stepError("WaveInOpen:", e.message()));
    }
    m_opened = true;
    m_openFormat = format;
    m_encoder = std::move(encoder);
    m_encoderUsed = false;
    m_deliverSize = m_bufferSize;
    if (m_encoder) {
        const int block = std::max<int>(1, m_waveFormat.blockAlign);
        m_deliverSize = std::max(block, m_bufferSize / block * block);
    }
    m_pending.clear();
    m_capturedBytes = 0;
    if (OutputOpen) {
        try {
            OutputOpen(m_waveFormat);
        } catch (...) {
            // The chain did not open (the file could not be created): the input stays closed.
            m_opened = false;
            m_encoder.reset();
            try {
                m_device.close();
            } catch (const AppError &) {
            }
            throw;
        }
    }
    if (OnOpen)
        OnOpen();
}

void TMMWaveIn::Start() {
    if (!m_opened)
        Open();
    if (m_started)
        return;
    m_pending.clear();
    m_capturedBytes = 0;
    m_dropped = 0;
    m_paused = false;
    m_stopRequested = false;
    m_closeRequested = false;
    m_pendingError.clear();
    if (m_encoder && m_encoderUsed) {
        // A stage that has encoded (and been flushed by the last stop) starts afresh.
        try {
            m_encoder = EncoderFactory(m_waveFormat);
        } catch (const AppError &e) {
            throw AppError(stepError("WaveInStart:", e.message()));
        }
        m_encoderUsed = false;
    }
    try {
        m_device.start();
    } catch (const AppError &e) {
        throw AppError(stepError("WaveInStart:", e.message()));
    }
    m_started = true;
    if (OutputStart)
        OutputStart();
    if (OnStart)
        OnStart();
}

void TMMWaveIn::Pause() {
    if (m_started)
        m_paused = true;
}

void TMMWaveIn::Restart() {
    if (m_started)
        m_paused = false;
}

void TMMWaveIn::Stop() {
    if (!m_started)
        return;
    if (m_delivering) {
        m_stopRequested = true;
        return;
    }
    doStop(true);
}

void TMMWaveIn::Close() {
    if (!m_opened)
        return;
    if (m_delivering) {
        m_closeRequested = true;
        return;
    }
    doClose(true);
}

qint64 TMMWaveIn::Position() const {
    if (!m_opened)
        return 0;
    const qint64 blockAlign = qint64(m_openFormat.channels) * (m_openFormat.bitsPerSample / 8);
    if (blockAlign <= 0 || m_openFormat.sampleRate <= 0)
        return 0;
    const qint64 samples = m_capturedBytes / blockAlign;
    const qint64 rate = m_openFormat.sampleRate;
    const qint64 q = samples * 1000 / rate;
    const qint64 r = samples * 1000 % rate;
    return q + (2 * r) / rate;
}

void TMMWaveIn::onData(const QByteArray &bytes) {
    if (!m_started || m_paused || m_stopRequested || m_closeRequested || bytes.isEmpty())
        return;
    m_capturedBytes += bytes.size();
    if (m_encoder) {
        m_encoderUsed = true;
        try {
            m_pending.append(m_encoder->encode(bytes));
        } catch (const AppError &e) {
            // A codec that fails ends the run as a failing device does.
            onDeviceError(e.message());
            return;
        }
    } else {
        m_pending.append(bytes);
    }
    const qint64 waiting = m_pending.size() / m_deliverSize;
    if (waiting > m_numBuffers) {
        const qint64 drop = waiting - m_numBuffers;
        m_pending.remove(0, drop * m_deliverSize);
        m_dropped += drop;
    }
    // A handler that runs an event loop of its own lets more data in: it waits above and
    // is handed on by the loop below, which is still running.
    if (m_delivering)
        return;
    deliverWholeBuffers();
}

void TMMWaveIn::deliverWholeBuffers() {
    try {
        while (m_started && !m_paused && !m_stopRequested && !m_closeRequested
               && m_pending.size() >= m_deliverSize) {
            const QByteArray buffer = m_pending.left(m_deliverSize);
            m_pending.remove(0, m_deliverSize);
            deliver(buffer);
        }
    } catch (...) {
        runPendingRequests();
        throw;
    }
    runPendingRequests();
}

void TMMWaveIn::deliver(const QByteArray &buffer) {
    FlagGuard busy(m_delivering);
    if (OnBufferReady)
        OnBufferReady(buffer);
    if (Output)
        Output(buffer);
}

void TMMWaveIn::runPendingRequests() {
    const QString error = std::exchange(m_pendingError, QString());
    if (m_closeRequested) {
        m_closeRequested = false;
        m_stopRequested = false;
        doClose(false);
    } else if (m_stopRequested) {
        m_stopRequested = false;
        if (m_started)
            doStop(false);
    }
    if (!error.isEmpty() && OnError)
        OnError(error);
}

void TMMWaveIn::onDeviceError(const QString &message) {
    if (!m_started)
        return;
    if (m_delivering) {
        m_stopRequested = true;
        m_pendingError = message;
        return;
    }
    // Hand on what was captured before the failure, then end the run as Stop() does, so
    // the recording is finalised with everything that arrived.
    doStop(true);
    if (OnError)
        OnError(message);
}

void TMMWaveIn::doStop(bool flush) {
    m_started = false;
    m_paused = false;
    m_stopRequested = false;
    try {
        m_device.stop();
    } catch (const AppError &) {
        // A device that fails to stop delivers nothing more either way.
    }
    if (flush) {
        if (m_encoder && m_encoderUsed) {
            // The encoder's last, padded block belongs to the sound captured.
            try {
                m_pending.append(m_encoder->flush());
            } catch (const AppError &) {
                // The tail is lost; what was encoded before it still goes on.
            }
        }
        // What waits, whole buffers then the last part-filled one, is sound already
        // captured: it goes the same way as every other buffer.
        while (!m_pending.isEmpty() && !m_closeRequested) {
            const QByteArray buffer = m_pending.left(m_deliverSize);
            m_pending.remove(0, buffer.size());
            deliver(buffer);
        }
    }
    m_pending.clear();
    if (OutputStop)
        OutputStop();
    if (OnStop)
        OnStop();
    if (m_closeRequested) {
        m_closeRequested = false;
        doClose(false);
    }
}

void TMMWaveIn::doClose(bool flush) {
    if (m_started)
        doStop(flush);
    if (!m_opened)
        return;  // closed by a handler of the stop
    m_opened = false;
    m_paused = false;
    m_pending.clear();
    m_capturedBytes = 0;
    try {
        m_device.close();
    } catch (const AppError &) {
    }
    if (OutputClose)
        OutputClose();
    if (OnClose)
        OnClose();
    m_encoder.reset();
}

PcmFormat TMMWaveIn::DisplayFormat() const {
    return m_opened ? m_openFormat : captureFormat();
}

QByteArray TMMWaveIn::DisplayPcm(const QByteArray &buffer) {
    if (!m_encoder)
        return buffer;
    try {
        return m_encoder->decodeToPcm(buffer);
    } catch (const AppError &) {
        return {};  // the displays miss this buffer; the file has it
    }
}
