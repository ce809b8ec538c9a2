// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/LevelValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The value of sample frame i. 8-bit: (s - 128) * 256, where with two channels the unsigned
// sum is halved before the 128 is taken off. 16-bit: as is, two channels halved toward zero.
inline int frameValue(const unsigned char *p, int bits, int channels)
{
    if (bits == 8) {
        const int s = channels == 1 ? p[0] : (p[0] + p[1]) / 2;
        return (s - 128) * 256;
    }
    const int l = static_cast<qint16>(p[0] | (p[1] << 8));
    if (channels == 1)
        return l;
    const int r = static_cast<qint16>(p[2] | (p[3] << 8));
    return (l + r) / 2;  // C++ division truncates toward zero
}

// The largest absolute frame value of `count` frames from p.
int peakOf(const unsigned char *p, qsizetype count, int bits, int channels)
{
    if (bits == 8 && channels == 1) {
        // The common case, on every buffer of the default format: the extremes of the bytes.
        unsigned char lo = 255, hi = 0;
        qsizetype i = 0;
        for (; i + 64 <= count; i += 64) {  // fixed runs, which the compiler turns into vector code
            for (int j = 0; j < 64; ++j) {
                lo = std::min(lo, p[i + j]);
                hi = std::max(hi, p[i + j]);
            }
        }
        for (; i < count; ++i) {
            lo = std::min(lo, p[i]);
            hi = std::max(hi, p[i]);
        }
        return count > 0 ? std::max(int(hi) - 128, 128 - int(lo)) * 256 : 0;
    }
    const int frameBytes = bits / 8 * channels;
    int peak = 0;
    for (qsizetype i = 0; i < count; ++i, p += frameBytes)
        peak = std::max(peak, std::abs(frameValue(p, bits, channels)));
    return peak;
}

} // namespace

TMMLevelValue::TMMLevelValue() : m_factor(decayFactorFor(1)) {}

float TMMLevelValue::decayFactorFor(int d)
{
    d = std::clamp(d, kMinDecay, kMaxDecay);
    float f = 0.0001f;
    for (int i = 0; i < d; ++i)
        f = std::sqrt(f);
    return f;
}

float TMMLevelValue::stepBase()
{
    return static_cast<float>(32767.0f / std::pow(10.0f, 35.0f / 20.0f));
}

int TMMLevelValue::roundHalfEven(double x)
{
    const double fl = std::floor(x);
    const double frac = x - fl;
    double r = fl;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(fl, 2.0) != 0.0))
        r = fl + 1.0;
    return static_cast<int>(r);
}

int TMMLevelValue::stepsForPeak(int r)
{
    const double t0 = stepBase();
    const int c = roundHalfEven((r - t0) * kSteps / (32767.0 - t0));
    return std::clamp(c, 0, kSteps);
}

int TMMLevelValue::valueForSteps(int c)
{
    if (c <= 0)
        return 0;
    return roundHalfEven(c * 100.0 / kSteps);
}

void TMMLevelValue::setDecay(int d)
{
    m_decay = std::clamp(d, kMinDecay, kMaxDecay);
    m_factor = decayFactorFor(m_decay);
}

void TMMLevelValue::feed(const QByteArray &pcm, int bitsPerSample, int channels, int sampleRate,
                         qint64 arrivalMs)
{
    flushPending();
    m_peaks.clear();
    m_blocks = 0;
    if ((bitsPerSample == 8 || bitsPerSample == 16) && (channels == 1 || channels == 2) && sampleRate > 0) {
        const int frameBytes = bitsPerSample / 8 * channels;
        const qsizetype frames = pcm.size() / frameBytes;
        m_blocks = int(frames / kBlockSamples);
        // A buffer shorter than a block (16-bit stereo holds 501 frames) would otherwise never be
        // measured, and the gate would never open.
        if (m_blocks == 0 && frames > 0)
            m_blocks = 1;
        // Each block's peak is all that its measurement needs: taken now, used when it is due.
        const auto *p = reinterpret_cast<const unsigned char *>(pcm.constData());
        m_peaks.resize(m_blocks);
        for (int b = 0; b < m_blocks; ++b) {
            const qsizetype first = qsizetype(b) * kBlockSamples;
            m_peaks[b] = peakOf(p + first * frameBytes, std::min<qsizetype>(kBlockSamples, frames - first),
                                bitsPerSample, channels);
        }
    }
    m_nextBlock = 0;
    m_sampleRate = sampleRate;
    m_arrivalMs = arrivalMs;
}

void TMMLevelValue::advance(qint64 nowMs)
{
    // Block i is due when (now - arrival) ms >= i * 1000 samples / rate, compared exactly in
    // whole samples; a clock far past the buffer makes every block due without overflow.
    const qint64 elapsed = nowMs - m_arrivalMs;
    if (elapsed < 0 || m_nextBlock >= m_blocks)
        return;
    if (elapsed >= qint64(1) << 31) {
        flushPending();
        return;
    }
    const qint64 dueSamples = elapsed * m_sampleRate / 1000;
    while (m_nextBlock < m_blocks && qint64(m_nextBlock) * kBlockSamples <= dueSamples)
        measureBlock(m_nextBlock++);
}

qint64 TMMLevelValue::dueMs(int block) const
{
    const qint64 num = qint64(block) * kBlockSamples * 1000;
    return m_arrivalMs + (num + m_sampleRate - 1) / m_sampleRate;
}

qint64 TMMLevelValue::nextDueMs() const { return m_nextBlock >= m_blocks ? -1 : dueMs(m_nextBlock); }

qint64 TMMLevelValue::nextChangeMs() const
{
    for (int b = m_nextBlock; b < m_blocks; ++b)
        if (m_value != 0 || m_peaks[b] != 0)  // what measureBlock() does not skip
            return dueMs(b);
    return -1;
}

void TMMLevelValue::flushPending()
{
    while (m_nextBlock < m_blocks)
        measureBlock(m_nextBlock++);
}

void TMMLevelValue::measureBlock(int index)
{
    const int p = m_peaks[index];

    if (p == 0 && m_value == 0)
        return;
    m_held = m_held * m_factor;
    int r;
    if (static_cast<float>(p) > m_held) {
        m_held = static_cast<float>(p);
        r = p;
    } else {
        r = static_cast<int>(m_held);
    }
    m_steps = stepsForPeak(r);
    m_value = valueForSteps(m_steps);
}

void TMMLevelValue::reset()
{
    m_held = 0.0f;
    m_value = 0;
    m_steps = 0;
    m_peaks.clear();
    m_nextBlock = 0;
    m_blocks = 0;
}
