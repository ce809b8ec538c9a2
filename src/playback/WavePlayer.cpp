// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/WavePlayer.h"

#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "platform/AppError.h"
#include "platform/PlaybackDevice.h"
#include "recording/WaveUnits.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace {

constexpr qint64 kReadChunkBytes = 16384;
// What the wave reader says of a file it cannot read.
constexpr char kInvalidWave[] = "Invalid wave file...";
constexpr qint64 kPrerollMs = 500;

// Formats whose every sample lies at a fixed place: a position is a whole frame.
bool sampleAddressed(const WaveFormat &f) {
    switch (f.formatTag) {
    case WaveTag::Pcm:
    case WaveTag::IeeeFloat:
    case WaveTag::ALaw:
    case WaveTag::MuLaw:
    case WaveTag::Extensible:
        return true;
    default:
        return false;
    }
}

// The highest rate the sound server takes; files above it are converted down to it.
constexpr quint32 kOutputRateMax = 384000;

// PCM the device takes as it is in the file.
bool playsDirectly(const WaveFormat &f) {
    return f.formatTag == WaveTag::Pcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.channels >= 1
           && f.channels <= 2 && f.blockAlign == f.channels * f.bitsPerSample / 8
           && f.samplesPerSec <= kOutputRateMax;
}

qint64 bytesPerSecond(const PcmFormat &f) {
    return qint64(f.sampleRate) * f.channels * (f.bitsPerSample / 8);
}

}  // namespace

// The file's audio from a position on, as output PCM. Reading never throws: a decoding
// failure ends the sound there and is kept in error().
class TMMWavePlayer::Stream {
public:
    Stream(TMMWave &wave, qint64 startMs, const PcmFormat &out) : m_wave(wave), m_out(out) {
        const WaveFormat &f = wave.format();
        const qint64 block = std::max<qint64>(1, f.blockAlign);
        m_chunk = std::max<qint64>(block, kReadChunkBytes / block * block);
        const qint64 samples = waveunits::msToSamples(startMs, f);
        const uint32_t perBlock = SamplesPerBlock(f);
        const int outFrame = out.channels * (out.bitsPerSample / 8);
        if (sampleAddressed(f)) {
            m_offset = samples * block;
        } else if (perBlock > 0 && f.formatTag != WaveTag::MpegLayer3 && f.formatTag != WaveTag::Mpeg) {
            // Block codecs decode from the start of a block; the samples before the
            // position within that block are decoded and dropped.
            const qint64 blocks = samples / perBlock;
            m_offset = blocks * block;
            m_skip = waveunits::mulDivRound(samples - blocks * perBlock, out.sampleRate, f.samplesPerSec)
                     * outFrame;
        } else {
            // Frame codecs with a parser find the next frame from any byte, but their first
            // frames after a jump decode to silence (they lean on the frames before). Start
            // a little earlier and drop what comes before the position.
            const qint64 preroll = std::min<qint64>(startMs, kPrerollMs);
            m_offset = waveunits::mulDivRound(startMs - preroll, f.avgBytesPerSec, 1000) / block * block;
            m_skip = waveunits::mulDivRound(preroll, out.sampleRate, 1000) * outFrame;
        }
        m_offset = std::clamp<qint64>(m_offset, 0, wave.dataSize());
        if (!playsDirectly(f)) {
            m_decoder = std::make_unique<FormatDecoder>(f);
            if (f.channels > 2 || int(f.samplesPerSec) != out.sampleRate)
                m_mixer = std::make_unique<PcmConverter>(int(f.samplesPerSec), f.channels, 16,
                                                         out.sampleRate, out.channels, 16);
        }
    }

    // At most `bytes` more of output from the start; -1: to the end of the audio.
    void setLimit(qint64 bytes) { m_limit = bytes; }

    qint64 read(char *dst, qint64 maxBytes) {
        if (m_limit >= 0)
            maxBytes = std::max<qint64>(0, std::min(maxBytes, m_limit - m_given));
        const qint64 done = readSome(dst, maxBytes);
        m_given += done;
        return done;
    }

    const QString &error() const { return m_error; }

private:
    qint64 readSome(char *dst, qint64 maxBytes) {
        qint64 done = 0;
        while (done < maxBytes) {
            if (m_at >= m_pending.size()) {
                m_pending.clear();
                m_at = 0;
                if (!refill())
                    break;
                continue;
            }
            const qint64 n = std::min<qint64>(maxBytes - done, m_pending.size() - m_at);
            std::memcpy(dst + done, m_pending.constData() + m_at, size_t(n));
            m_at += n;
            done += n;
        }
        return done;
    }

    // Next piece of output PCM into m_pending; false at the end of the sound.
    bool refill() {
        if (m_ended)
            return false;
        try {
            QByteArray pcm;
            while (pcm.isEmpty() && !m_ended) {
                QByteArray raw;
                if (m_offset < m_wave.dataSize())
                    raw = m_wave.readData(m_offset, std::min(m_chunk, m_wave.dataSize() - m_offset));
                m_offset += raw.size();
                if (!m_decoder) {
                    if (raw.isEmpty())
                        m_ended = true;
                    pcm = raw;
                    break;
                }
                QByteArray decoded = raw.isEmpty() ? m_decoder->flush() : m_decoder->decode(raw);
                if (m_mixer)
                    decoded = m_mixer->convert(decoded) + (raw.isEmpty() ? m_mixer->flush() : QByteArray());
                if (raw.isEmpty())
                    m_ended = true;
                if (m_skip > 0) {
                    const qint64 n = std::min<qint64>(m_skip, decoded.size());
                    decoded.remove(0, n);
                    m_skip -= n;
                }
                pcm = decoded;
            }
            m_pending = pcm;
        } catch (const std::exception &e) {
            const auto *app = dynamic_cast<const AppError *>(&e);
            m_error = app ? app->message() : QString::fromLocal8Bit(e.what());
            m_ended = true;
            m_pending.clear();
        }
        return !m_pending.isEmpty();
    }

    TMMWave &m_wave;
    PcmFormat m_out;
    qint64 m_chunk = kReadChunkBytes;
    qint64 m_offset = 0;  // next byte of the file's audio to read
    qint64 m_skip = 0;    // output bytes still to drop before the position
    std::unique_ptr<FormatDecoder> m_decoder;
    std::unique_ptr<PcmConverter> m_mixer;
    QByteArray m_pending;
    qint64 m_at = 0;
    qint64 m_limit = -1;  // output bytes that may be given; -1: all
    qint64 m_given = 0;   // output bytes given so far
    bool m_ended = false;
    QString m_error;
};

TMMWavePlayer::TMMWavePlayer(PlaybackDevice &device) : m_device(device) {
    m_wave.setFileMustExist(true);
    m_wave.setTimeFormat(WaveTimeFormat::Milliseconds);
    m_poll.setInterval(kPollIntervalMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { onPoll(); });
    m_device.setDrainedHandler([this] { onDrained(); });
    m_device.setErrorHandler([this](const QString &message) { onDeviceError(message); });
}

TMMWavePlayer::~TMMWavePlayer() {
    m_poll.stop();
    m_device.setDrainedHandler({});
    m_device.setErrorHandler({});
    try {
        stopDevice();
        m_device.close();
    } catch (...) {  // nothing can be reported any more
    }
}

void TMMWavePlayer::SetFileName(const QString &path) {
    Stop();
    if (!path.isEmpty()) {
        // Refused files leave the loaded one as it was.
        TMMWave probe;
        probe.setFileMustExist(true);
        probe.setFileName(path);
        CheckPlayable(probe);
    }
    // Always read again: the same name may now hold another recording of the same size
    // (a chosen name recorded over), which the wave alone would take for the file it knows.
    m_wave.setFileName(QString());
    m_wave.setFileName(path);
    m_baseMs = 0;
    m_pausedMs = 0;
}

void TMMWavePlayer::CheckPlayable(const TMMWave &wave) {
    const quint32 rate = wave.format().samplesPerSec;
    if (wave.isValid() && (rate < kLowestRate || rate > kHighestRate))
        throw AppError(QString::fromLatin1(kInvalidWave));
}

bool TMMWavePlayer::HasAudio() const { return m_wave.isValid() && !m_wave.isEmpty(); }

qint64 TMMWavePlayer::LengthMs() const { return m_wave.isValid() ? m_wave.length() : 0; }

PcmFormat TMMWavePlayer::OutputFormat() const {
    const WaveFormat &f = m_wave.format();
    PcmFormat out;
    out.sampleRate = int(std::min(f.samplesPerSec, kOutputRateMax));
    out.channels = std::clamp<int>(f.channels, 1, 2);
    out.bitsPerSample = f.formatTag == WaveTag::Pcm && f.bitsPerSample == 8 && playsDirectly(f) ? 8 : 16;
    return out;
}

void TMMWavePlayer::Play() {
    if (m_state != State::Stopped || !HasAudio())
        return;
    if (m_baseMs >= LengthMs())
        m_baseMs = 0;
    startFrom(m_baseMs);
    m_state = State::Playing;
    m_poll.start();
    if (OnStart)
        OnStart();
}

void TMMWavePlayer::Pause() {
    if (m_state != State::Playing)
        return;
    m_device.suspend();
    m_pausedMs = Position();
    m_suspended = true;
    m_state = State::Paused;
    m_poll.stop();
    if (OnPause)
        OnPause();
}

void TMMWavePlayer::Restart() {
    if (m_state != State::Paused)
        return;
    if (m_suspended)
        m_device.resume();
    else
        startFrom(m_pausedMs);
    m_suspended = false;
    m_state = State::Playing;
    m_poll.start();
    if (OnRestart)
        OnRestart();
}

void TMMWavePlayer::Stop() {
    if (m_state == State::Stopped)
        return;
    stopDevice();
    m_device.close();
    m_state = State::Stopped;
    m_baseMs = 0;
    m_endMs = -1;
    if (OnStop)
        OnStop();
}

qint64 TMMWavePlayer::Position() const {
    switch (m_state) {
    case State::Stopped:
        return m_baseMs;
    case State::Paused:
        if (!m_suspended)
            return m_pausedMs;
        [[fallthrough]];
    case State::Playing:
        return std::clamp<qint64>(m_baseMs + (m_device.playedUs() - m_usAtStart) / 1000, 0, LengthMs());
    }
    return 0;
}

void TMMWavePlayer::SetPosition(qint64 ms) {
    ms = std::clamp<qint64>(ms, 0, LengthMs());
    m_endMs = -1;
    switch (m_state) {
    case State::Stopped:
        m_baseMs = ms;
        break;
    case State::Paused:
        stopDevice();
        m_suspended = false;
        m_pausedMs = ms;
        break;
    case State::Playing:
        try {
            startFrom(ms);
        } catch (...) {
            Stop();
            throw;
        }
        break;
    }
}

void TMMWavePlayer::SetEndPosition(qint64 ms) {
    m_endMs = ms < 0 ? -1 : std::min(ms, LengthMs());
    // The sound already under way stops there; a later start takes it from m_endMs.
    if (m_stream && m_state != State::Stopped && !(m_state == State::Paused && !m_suspended))
        m_stream->setLimit(m_endMs < 0 ? -1 : outputBytesFor(std::max<qint64>(0, m_endMs - m_baseMs)));
}

qint64 TMMWavePlayer::outputBytesFor(qint64 ms) const {
    const PcmFormat out = OutputFormat();
    return ms * out.sampleRate / 1000 * out.channels * (out.bitsPerSample / 8);
}

void TMMWavePlayer::startFrom(qint64 ms) {
    const PcmFormat out = OutputFormat();
    auto stream = std::make_shared<Stream>(m_wave, ms, out);
    if (m_endMs >= 0)
        stream->setLimit(outputBytesFor(std::max<qint64>(0, m_endMs - ms)));
    if (!m_device.isOpen() || m_openFormat.sampleRate != out.sampleRate
        || m_openFormat.channels != out.channels || m_openFormat.bitsPerSample != out.bitsPerSample) {
        m_device.open(out);
        m_openFormat = out;
    }
    ++m_run;
    m_fed.clear();
    m_filling.clear();
    m_fedBytes = 0;
    m_stream = stream;
    const quint64 run = m_run;
    m_device.start([this, stream, run](char *data, qint64 maxBytes) -> qint64 {
        const qint64 n = stream->read(data, maxBytes);
        if (run == m_run) {
            if (n > 0)
                queueFed(data, n);
            else if (!m_filling.isEmpty())
                queueFed(nullptr, 0);
        }
        return n;
    });
    m_usAtStart = m_device.playedUs();
    m_baseMs = ms;
}

void TMMWavePlayer::stopDevice() {
    ++m_run;
    m_poll.stop();
    m_fed.clear();
    m_filling.clear();
    m_fedBytes = 0;
    m_device.stop();
}

// count 0 hands out the last, partial buffer.
void TMMWavePlayer::queueFed(const char *data, qint64 count) {
    const qint64 perSecond = std::max<qint64>(1, bytesPerSecond(m_openFormat));
    auto push = [&](QByteArray pcm) {
        const qint64 startUs = m_fedBytes * 1000000 / perSecond;
        m_fedBytes += pcm.size();
        m_fed.push_back({startUs, std::move(pcm)});
    };
    if (count == 0) {
        push(m_filling);
        m_filling.clear();
        return;
    }
    m_filling.append(data, count);
    qsizetype at = 0;
    while (m_filling.size() - at >= kBufferSize) {
        push(m_filling.mid(at, kBufferSize));
        at += kBufferSize;
    }
    m_filling.remove(0, at);
}

// Raises OnData for every buffer heard from its start by playedUs; false when a handler
// stopped or moved the playback.
bool TMMWavePlayer::raiseDue(qint64 playedUs) {
    const quint64 run = m_run;
    while (!m_fed.empty() && m_fed.front().startUs <= playedUs) {
        const QByteArray pcm = std::move(m_fed.front().pcm);
        m_fed.pop_front();
        if (OnData)
            OnData(pcm, m_openFormat);
        if (run != m_run)
            return false;
    }
    return true;
}

void TMMWavePlayer::onPoll() {
    if (m_state == State::Playing)
        raiseDue(m_device.playedUs() - m_usAtStart);
}

void TMMWavePlayer::onDrained() {
    if (m_state != State::Playing)
        return;
    if (!m_filling.isEmpty())
        queueFed(nullptr, 0);
    if (!raiseDue(std::numeric_limits<qint64>::max()))
        return;
    finish();
}

void TMMWavePlayer::finish() {
    const QString error = m_stream ? m_stream->error() : QString();
    m_stream.reset();
    Stop();
    if (!error.isEmpty() && OnError)
        OnError(error);
}

void TMMWavePlayer::onDeviceError(const QString &message) {
    if (m_state == State::Stopped)
        return;
    Stop();
    if (OnError)
        OnError(message);
}
