// SPDX-License-Identifier: GPL-3.0-or-later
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
    m_device.setLossHandler([this](qint64 bytes) { onDeviceLoss(bytes); });
    m_device.setNoticeHandler([this](const QString &message) {
        if (m_started && OnNotice)
            OnNotice(message);
    });
}

TMMWaveIn::~TMMWaveIn() {
    // No notifications from a dying input: the handlers may belong to objects already gone.
    m_device.setDataHandler(nullptr);
    m_device.setErrorHandler(nullptr);
    m_device.setLossHandler(nullptr);
    m_device.setNoticeHandler(nullptr);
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

void TMMWaveIn::SetPreRollMs(qint64 ms) {
    m_preRollMs = std::max<qint64>(0, ms);
    trimPreRoll();
}

QByteArray TMMWaveIn::TakePreRoll() {
    QByteArray kept;
    kept.reserve(m_preRollBytes);
    qsizetype skip = m_preRollCut;
    for (const QByteArray &b : m_preRoll) {
        kept.append(b.constData() + skip, b.size() - skip);
        skip = 0;
    }
    forgetPreRoll();
    return kept;
}

void TMMWaveIn::forgetPreRoll() {
    m_lastKept = 0;
    m_preRoll.clear();
    m_preRollCut = 0;
    m_preRollBytes = 0;
    m_preRollFrames.clear();
}

void TMMWaveIn::keepForPreRoll(const QByteArray &buffer) {
    if (m_preRollMs <= 0 || buffer.isEmpty())
        return;
    if (m_frameMode) {
        qsizetype sum = 0;
        for (qsizetype f : m_takenFrames)
            sum += f;
        if (sum == buffer.size())
            m_preRollFrames.insert(m_preRollFrames.end(), m_takenFrames.begin(), m_takenFrames.end());
        else
            m_preRollFrames.push_back(buffer.size());  // keeps the list in step with the bytes
    }
    m_preRoll.push_back(buffer);  // shares the buffer's bytes: nothing is copied
    m_preRollBytes += buffer.size();
    m_lastKept = buffer.size();
    trimPreRoll();
}

// Cuts what is kept down to the pre-roll length, at its oldest end, on a boundary where the
// format may be cut. The last buffer left out, the one in which the sound rose, stays whole
// even where one buffer is longer than the pre-roll.
void TMMWaveIn::trimPreRoll() {
    if (m_preRollMs <= 0) {
        forgetPreRoll();
        return;
    }
    const qint64 limit = std::max<qint64>(m_lastKept, m_preRollMs * outputBytesPerSecond() / 1000);
    const qsizetype excess = m_preRollBytes - limit;
    if (excess <= 0)
        return;
    qsizetype cut = 0;
    if (m_frameMode) {
        while (!m_preRollFrames.empty() && cut < excess) {
            cut += m_preRollFrames.front();
            m_preRollFrames.pop_front();
        }
    } else {
        const qsizetype unit = std::max<qsizetype>(1, m_waveFormat.blockAlign);
        cut = (excess + unit - 1) / unit * unit;
    }
    // Whole buffers go; within the oldest one left, only where the kept sound begins moves.
    cut = std::min(cut, m_preRollBytes);
    m_preRollBytes -= cut;
    m_preRollCut += cut;
    while (!m_preRoll.empty() && m_preRollCut >= m_preRoll.front().size()) {
        m_preRollCut -= m_preRoll.front().size();
        m_preRoll.pop_front();
    }
    if (m_preRoll.empty())
        forgetPreRoll();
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

// The captured sound that makes one buffer handed on: the buffer itself for PCM; for a format
// encoded on the way, the PCM that one buffer's worth of the format takes to capture.
qint64 TMMWaveIn::capturedBytesPerBuffer(const PcmFormat &capture) const {
    const qint64 captureFrame = qint64(capture.channels) * (capture.bitsPerSample / 8);
    if (m_waveFormat.isPcm() || m_waveFormat.avgBytesPerSec == 0 || captureFrame <= 0)
        return m_bufferSize;
    const qint64 bytesPerSec = qint64(capture.sampleRate) * captureFrame;
    const qint64 bytes = qint64(m_bufferSize) * bytesPerSec / qint64(m_waveFormat.avgBytesPerSec);
    return std::max(captureFrame, bytes / captureFrame * captureFrame);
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
    m_device.setDeliveryBytes(capturedBytesPerBuffer(format));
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
    m_frameMode = false;
    m_frames.clear();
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
    m_frames.clear();
    m_frameMode = false;
    m_capturedBytes = 0;
    m_dropped = 0;
    m_lostMs = 0;
    m_unreportedLostMs = 0;
    m_paused = false;
    m_stopRequested = false;
    m_closeRequested = false;
    m_pendingError.clear();
    forgetPreRoll();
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

// The sound kept for the pre-roll would join sound across the pause: it is forgotten.
void TMMWaveIn::Pause() {
    if (m_started)
        m_paused = true;
    forgetPreRoll();
}

void TMMWaveIn::Restart() {
    if (m_started)
        m_paused = false;
    forgetPreRoll();
}

void TMMWaveIn::Stop() {
    if (!m_started)
        return;
    if (m_delivering) {
        m_stopRequested = true;
        return;
    }
    takeLastSound();
    if (m_started)  // a handler of the last sound may have stopped the input
        doStop(true);
}

void TMMWaveIn::takeLastSound() {
    if (!m_started || m_paused)
        return;
    try {
        m_device.handOverWaiting();
    } catch (const AppError &) {
        // What the device could not hand over is lost with it.
    }
}

void TMMWaveIn::Close() {
    if (!m_opened)
        return;
    if (m_delivering) {
        m_closeRequested = true;
        return;
    }
    takeLastSound();
    if (m_opened)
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
    return std::max<qint64>(0, q + (2 * r) / rate - m_lostMs);
}

void TMMWaveIn::onData(const QByteArray &bytes) {
    if (!m_started || m_paused || m_stopRequested || m_closeRequested || bytes.isEmpty())
        return;
    m_capturedBytes += bytes.size();
    if (OnCaptured)
        OnCaptured();
    if (m_encoder) {
        m_encoderUsed = true;
        try {
            const QByteArray encoded = m_encoder->encode(bytes);
            const QList<qsizetype> frames = m_encoder->takeFrameSizes();
            appendEncoded(encoded, frames);
        } catch (const AppError &e) {
            // A codec that fails ends the run as a failing device does.
            onDeviceError(e.message());
            return;
        }
    } else {
        m_pending.append(bytes);
    }
    // A handler that runs an event loop of its own lets more data in: it waits here and is
    // handed on by the delivering loop, which is still running. Only sound that waits so
    // may have to be dropped; a large piece arriving at once is handed on whole below.
    if (m_delivering) {
        const qint64 mayWait = std::max<qint64>(
            m_numBuffers, (outputBytesPerSecond() * kKeepMs / 1000 + m_deliverSize - 1) / m_deliverSize);
        const qint64 waiting = m_pending.size() / m_deliverSize;
        if (waiting > mayWait) {
            const qint64 drop = waiting - mayWait;
            dropOldest(drop * m_deliverSize);
            m_dropped += drop;
        }
        return;
    }
    deliverWholeBuffers();
}

void TMMWaveIn::appendEncoded(const QByteArray &encoded, const QList<qsizetype> &frames) {
    if (encoded.isEmpty())
        return;
    qsizetype sum = 0;
    for (qsizetype f : frames)
        sum += f;
    if (!frames.isEmpty() && sum == encoded.size()) {
        m_frameMode = true;
        m_frames.insert(m_frames.end(), frames.begin(), frames.end());
    } else if (m_frameMode) {
        m_frames.push_back(encoded.size());  // keeps the frame list in step with the bytes
    }
    m_pending.append(encoded);
}

qint64 TMMWaveIn::WaitingMs() const {
    return m_pending.size() * 1000 / outputBytesPerSecond();
}

qint64 TMMWaveIn::outputBytesPerSecond() const {
    if (m_encoder)
        return std::max<qint64>(1, m_waveFormat.avgBytesPerSec);
    return std::max<qint64>(1, qint64(m_openFormat.sampleRate) * m_openFormat.channels * (m_openFormat.bitsPerSample / 8));
}

// The size of the next buffer to hand on from what waits: BufferSize (whole blocks), or
// in frame mode as many whole frames as fit (at least one); never more than waits.
qsizetype TMMWaveIn::nextBufferBytes() const {
    if (!m_frameMode)
        return std::min<qsizetype>(m_deliverSize, m_pending.size());
    qsizetype size = 0;
    for (qsizetype f : m_frames) {
        if (size > 0 && size + f > m_deliverSize)
            break;
        size += f;
    }
    return std::min(size, m_pending.size());
}

QByteArray TMMWaveIn::takeBuffer() {
    const qsizetype size = nextBufferBytes();
    const QByteArray buffer = m_pending.left(size);
    m_pending.remove(0, size);
    m_takenFrames.clear();
    if (m_frameMode) {
        qsizetype taken = 0;
        while (!m_frames.empty() && taken + m_frames.front() <= size) {
            taken += m_frames.front();
            m_takenFrames.append(m_frames.front());
            m_frames.pop_front();
        }
    }
    return buffer;
}

// Drops at least `bytes` of the oldest waiting sound (whole frames in frame mode).
void TMMWaveIn::dropOldest(qsizetype bytes) {
    qsizetype dropped = 0;
    if (m_frameMode) {
        while (!m_frames.empty() && dropped < bytes) {
            dropped += m_frames.front();
            m_frames.pop_front();
        }
    } else {
        dropped = bytes;
    }
    dropped = std::min(dropped, m_pending.size());
    m_pending.remove(0, dropped);
    forgetPreRoll();  // the sound kept no longer ends where the next buffer begins
    const qint64 ms = dropped * 1000 / outputBytesPerSecond();
    m_lostMs += ms;
    m_unreportedLostMs += ms;
}

void TMMWaveIn::onDeviceLoss(qint64 bytes) {
    if (!m_started || bytes <= 0)
        return;
    const qint64 perSecond = std::max<qint64>(
        1, qint64(m_openFormat.sampleRate) * m_openFormat.channels * (m_openFormat.bitsPerSample / 8));
    const qint64 ms = bytes * 1000 / perSecond;
    // The device never handed this sound over, so Position() never counted it.
    m_unreportedLostMs += ms;
    m_capturedBytes += bytes;
    m_lostMs += ms;
    forgetPreRoll();  // the sound kept no longer ends where the next buffer begins
    if (!m_delivering)
        reportLoss();
}

void TMMWaveIn::reportLoss() {
    const qint64 ms = std::exchange(m_unreportedLostMs, 0);
    if (ms > 0 && OnLost)
        OnLost(ms);
}

void TMMWaveIn::deliverWholeBuffers() {
    try {
        while (m_started && !m_paused && !m_stopRequested && !m_closeRequested
               && m_pending.size() >= m_deliverSize)
            deliver(takeBuffer());
    } catch (...) {
        runPendingRequests();
        throw;
    }
    runPendingRequests();
    reportLoss();
}

void TMMWaveIn::deliver(const QByteArray &buffer) {
    FlagGuard busy(m_delivering);
    if (OnBufferReady)
        OnBufferReady(buffer);
    if (Output)
        Output(buffer);
    if (m_preRollMs <= 0)
        return;
    if (!m_started || !OutputWriting || OutputWriting())
        forgetPreRoll();  // written (or the run is over): the next left-out sound starts afresh
    else
        keepForPreRoll(buffer);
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
                const QByteArray encoded = m_encoder->flush();
                appendEncoded(encoded, m_encoder->takeFrameSizes());
            } catch (const AppError &) {
                // The tail is lost; what was encoded before it still goes on.
            }
        }
        // What waits, whole buffers then the last part-filled one, is sound already
        // captured: it goes the same way as every other buffer.
        while (!m_pending.isEmpty() && !m_closeRequested)
            deliver(takeBuffer());
    }
    m_pending.clear();
    m_frames.clear();
    forgetPreRoll();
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
    forgetPreRoll();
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
