// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaymodels/ScopeTrace.h"

#include "displaymodels/PcmSamples.h"

#include <algorithm>

// Keeps a sliding window of the newest samples, scaled when they are fed, so a new gain leaves
// stored ones unchanged.
TScopeTrace::TScopeTrace(int length) : m_length(std::max(length, 1)) {}

void TScopeTrace::setLength(int samples)
{
    m_length = std::max(samples, 1);
    if (m_samples.size() > m_length)
        m_samples.remove(0, m_samples.size() - m_length);
}

void TScopeTrace::setGain(float gain)
{
    if (gain > 0.0f)
        m_gain = gain;
}

void TScopeTrace::feed(const QByteArray &pcm, int bitsPerSample, int channels)
{
    const QVector<qint16> mono = pcmToMono16(pcm, bitsPerSample, channels);
    const qsizetype take = std::min<qsizetype>(mono.size(), m_length);
    // With length 190, 150 held and 80 new, take is 80 and keep is 110, so the oldest 40 go.
    const qsizetype keep = std::min<qsizetype>(m_samples.size(), m_length - take);
    if (keep < m_samples.size())
        m_samples.remove(0, m_samples.size() - keep);
    // Starts late enough to skip what exceeds the window.
    for (qsizetype i = mono.size() - take; i < mono.size(); ++i)
        m_samples.append(std::clamp(mono[i] * m_gain / 32768.0f, -1.0f, 1.0f));
}

void TScopeTrace::reset() { m_samples.clear(); }
