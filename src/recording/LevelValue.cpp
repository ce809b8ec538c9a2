#include "recording/LevelValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One value per sample frame. 8-bit: (s - 128) * 256, where with two channels the unsigned
// sum is halved before the 128 is taken off. 16-bit: as is, two channels halved toward zero.
QVector<qint32> frameValues(const QByteArray &pcm, int bits, int channels)
{
    QVector<qint32> out;
    if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2))
        return out;
    const int frameBytes = bits / 8 * channels;
    const qsizetype frames = pcm.size() / frameBytes;
    out.resize(frames);
    const auto *p = reinterpret_cast<const unsigned char *>(pcm.constData());
    for (qsizetype i = 0; i < frames; ++i, p += frameBytes) {
        if (bits == 8) {
            const int s = channels == 1 ? p[0] : (p[0] + p[1]) / 2;
            out[i] = (s - 128) * 256;
        } else {
            const int l = static_cast<qint16>(p[0] | (p[1] << 8));
            if (channels == 1) {
                out[i] = l;
            } else {
                const int r = static_cast<qint16>(p[2] | (p[3] << 8));
                out[i] = (l + r) / 2;  // C++ division truncates toward zero
            }
        }
    }
    return out;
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
    m_samples = frameValues(pcm, bitsPerSample, channels);
    m_blocks = sampleRate > 0 ? int(m_samples.size() / kBlockSamples) : 0;
    // A buffer shorter than a block (16-bit stereo holds 501 frames) would otherwise never be
    // measured, and the gate would never open.
    if (m_blocks == 0 && sampleRate > 0 && !m_samples.isEmpty())
        m_blocks = 1;
    if (m_blocks == 0)
        m_samples.clear();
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

qint64 TMMLevelValue::nextDueMs() const
{
    if (m_nextBlock >= m_blocks)
        return -1;
    const qint64 num = qint64(m_nextBlock) * kBlockSamples * 1000;
    return m_arrivalMs + (num + m_sampleRate - 1) / m_sampleRate;
}

void TMMLevelValue::flushPending()
{
    while (m_nextBlock < m_blocks)
        measureBlock(m_nextBlock++);
}

void TMMLevelValue::measureBlock(int index)
{
    const qsizetype first = qsizetype(index) * kBlockSamples;
    const qint32 *s = m_samples.constData() + first;
    const qsizetype count = std::min<qsizetype>(kBlockSamples, m_samples.size() - first);
    int p = 0;
    for (qsizetype i = 0; i < count; ++i)
        p = std::max(p, std::abs(s[i]));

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
    m_samples.clear();
    m_nextBlock = 0;
    m_blocks = 0;
}
