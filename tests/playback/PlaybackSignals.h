// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test signals for playback: three tones of one second each (500, 1000 and 1500 Hz) in any
// wave format, written with the recorder's own WAV writer, and the pitch of what is heard.
#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "platform/CaptureDevice.h"
#include "platform/WaveFormat.h"
#include "recording/Wave.h"

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace playbacksignals {

inline constexpr int kTones[] = {500, 1000, 1500};

// Frames of the three tones, each channel the same, in [-1, 1].
inline std::vector<double> toneStepFrames(int rate) {
    std::vector<double> x;
    const double pi = 3.14159265358979323846;
    for (int freq : kTones)
        for (int i = 0; i < rate; ++i)
            x.push_back(0.5 * std::sin(2 * pi * freq * i / rate));
    return x;
}

// Interleaved PCM (integer of 8..32 bits, or IEEE float of 32 bits) of frames.
inline QByteArray packPcm(const std::vector<double> &frames, const WaveFormat &f) {
    QByteArray out;
    const int bytes = f.bitsPerSample / 8;
    for (double v : frames)
        for (int c = 0; c < f.channels; ++c) {
            if (f.formatTag == 0x0003) {
                const float s = float(v);
                out.append(reinterpret_cast<const char *>(&s), 4);
            } else if (bytes == 1) {
                out.append(char(uint8_t(std::lround(128 + 127 * v))));
            } else {
                const int64_t full = (int64_t(1) << (8 * bytes - 1)) - 1;
                const int64_t s = std::llround(v * double(full));
                for (int b = 0; b < bytes; ++b)
                    out.append(char((s >> (8 * b)) & 0xff));
            }
        }
    return out;
}

inline QByteArray toneSteps(const WaveFormat &pcmFormat) {
    return packPcm(toneStepFrames(int(pcmFormat.samplesPerSec)), pcmFormat);
}

// The three tones as the audio bytes of format f.
inline QByteArray encodeToneSteps(const WaveFormat &f) {
    const bool plain = f.formatTag == 0x0001 || f.formatTag == 0x0003;
    if (plain)
        return toneSteps(f);
    WaveFormat s16 = WaveFormat::pcm(f.samplesPerSec, 16, f.channels);
    FormatEncoder encoder(f, 16);
    QByteArray out = encoder.encode(toneSteps(s16));
    out += encoder.flush();
    return out;
}

// A WAV file written by the recorder's writer.
inline bool writeWave(const QString &path, const WaveFormat &f, const QByteArray &audio) {
    TMMWave wave;
    wave.create(path, f);
    const bool ok = audio.isEmpty() || wave.write(audio) == audio.size();
    wave.close();
    return ok;
}

// First channel of played PCM (8-bit unsigned or 16-bit signed) in [-1, 1].
inline std::vector<double> heardSamples(const PcmFormat &f, const QByteArray &pcm) {
    std::vector<double> x;
    const int frame = f.channels * f.bitsPerSample / 8;
    for (qsizetype at = 0; at + frame <= pcm.size(); at += frame) {
        if (f.bitsPerSample == 8) {
            x.push_back((uint8_t(pcm[at]) - 128) / 128.0);
        } else {
            int16_t s;
            std::memcpy(&s, pcm.constData() + at, 2);
            x.push_back(s / 32768.0);
        }
    }
    return x;
}

// Amplitude of freq in x (Goertzel).
inline double toneAmplitude(const std::vector<double> &x, size_t from, size_t to, int rate, double freq) {
    const double pi = 3.14159265358979323846;
    const double w = 2 * pi * freq / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to && i < x.size(); ++i) {
        const double s0 = x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = double(std::min(to, x.size()) - std::min(from, x.size()));
    if (n <= 0)
        return 0;
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / n;
}

// Which of the three tones is strongest between t0 and t1 seconds; 0 when none is clear.
inline int dominantTone(const std::vector<double> &x, int rate, double t0, double t1,
                        double minAmplitude = 0.1) {
    int best = 0;
    double bestLevel = minAmplitude;
    for (int freq : kTones) {
        const double level = toneAmplitude(x, size_t(t0 * rate), size_t(t1 * rate), rate, freq);
        if (level > bestLevel) {
            bestLevel = level;
            best = freq;
        }
    }
    return best;
}

}  // namespace playbacksignals
