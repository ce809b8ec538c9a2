// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speech-like test signal: a tone gliding through the voice band, in syllable-long bursts.
// The right channel glides the other way, so a swapped or mixed channel shows.
#include <QByteArray>
#include <QVector>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sweep {

// Interleaved samples in [-1, 1].
inline QVector<double> signal(int rate, int channels, double seconds) {
    const int frames = int(rate * seconds);
    QVector<double> out(qsizetype(frames) * channels);
    const double pi = 3.14159265358979323846;
    double phase[2] = {0, 0};
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double envelope = 0.25 + 0.2 * std::sin(2 * pi * 4 * t);  // syllables
        const double glide = 0.5 - 0.5 * std::cos(2 * pi * t / seconds);
        const double freq[2] = {300 + 900 * glide, 1200 - 700 * glide};
        for (int c = 0; c < channels; ++c) {
            phase[c % 2] += 2 * pi * freq[c % 2] / rate;
            out[qsizetype(i) * channels + c] = envelope * std::sin(phase[c % 2]);
        }
    }
    return out;
}

inline QByteArray toPcm(const QVector<double> &s, int bits) {
    QByteArray out;
    for (double v : s) {
        if (bits == 8) {
            out.append(char(uint8_t(std::lround(128 + 127 * v))));
        } else {
            const auto x = int16_t(std::lround(32767 * v));
            out.append(reinterpret_cast<const char *>(&x), 2);
        }
    }
    return out;
}

inline QVector<double> fromS16(const QByteArray &pcm) {
    QVector<double> out(pcm.size() / 2);
    for (qsizetype i = 0; i < out.size(); ++i) {
        int16_t x;
        std::memcpy(&x, pcm.constData() + 2 * i, 2);
        out[i] = x / 32768.0;
    }
    return out;
}

// Normalised correlation of one channel of `a` with `b` delayed by `lag` frames.
inline double correlation(const QVector<double> &a, const QVector<double> &b, int channels,
                          int channel, int lag) {
    const qsizetype frames = std::min(a.size() / channels, b.size() / channels - lag);
    double ab = 0, aa = 0, bb = 0;
    for (qsizetype i = 0; i < frames; ++i) {
        const double x = a[i * channels + channel];
        const double y = b[(i + lag) * channels + channel];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The best correlation over delays 0..maxLag (channel 0 decides the delay).
struct Match {
    int lag = 0;
    double left = 0;
    double right = 0;
};

inline Match bestMatch(const QVector<double> &in, const QVector<double> &out, int channels,
                       int maxLag) {
    Match m;
    m.left = -2;
    for (int lag = 0; lag <= maxLag && (lag + 1) * channels < out.size(); ++lag) {
        const double c = correlation(in, out, channels, 0, lag);
        if (c > m.left) {
            m.left = c;
            m.lag = lag;
        }
    }
    m.right = channels > 1 ? correlation(in, out, channels, 1, m.lag) : m.left;
    return m;
}

}  // namespace sweep
