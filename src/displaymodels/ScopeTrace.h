// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Oscilloscope trace, free of widgets: the newest length() samples of the signal (mixed to
// mono, scaled by gain to -1..1), oldest first. UI thread only.
#include <QByteArray>
#include <QVector>

class TScopeTrace {
public:
    explicit TScopeTrace(int length = 190);

    void setLength(int samples);  // >= 1
    int length() const { return m_length; }
    void setGain(float gain);     // > 0; default 1
    float gain() const { return m_gain; }

    // pcm: 8-bit unsigned or 16-bit signed little-endian, interleaved.
    void feed(const QByteArray &pcm, int bitsPerSample, int channels);
    const QVector<float> &samples() const { return m_samples; }
    void reset();

private:
    int m_length;
    float m_gain = 1.0f;
    QVector<float> m_samples;
};
