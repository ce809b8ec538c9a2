// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scanner-like traffic for the offline gate's tests: 8 kHz 8-bit mono PCM of bursts of a
// voiced pitch with its harmonics under a syllable envelope, between silences of varying
// length that carry a little hiss (well below the default trigger), all seeded, so every
// run gives the same bytes. Header-only.
#include <QByteArray>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace voxsignal {

struct Piece {
    int ms;           // length
    double loud;      // 0: hiss only; else the voice's peak deviation in 8-bit steps
    double fadeHz = 0; // 0: syllables that never fall silent; else the voice fades out and in
                      // this often, crossing any trigger at times of its own
};

// Appends `ms` of 8 kHz 8-bit mono: hiss of +-hiss steps, plus a voice when loud > 0.
inline void append(QByteArray &pcm, const Piece &p, std::mt19937 &rng, int hiss = 2) {
    std::uniform_int_distribution<int> noise(-hiss, hiss);
    const int n = p.ms * 8;
    const double pitch = 100.0 + double(rng() % 80);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / 8000.0;
        int v = 128 + noise(rng);
        if (p.loud > 0) {
            const double syllable = p.fadeHz > 0 ? std::abs(std::sin(M_PI * t * p.fadeHz))
                                                  : 0.55 + 0.45 * std::pow(std::sin(M_PI * t * 3.3), 2);
            const double voice = std::sin(2 * M_PI * pitch * t) + 0.5 * std::sin(2 * M_PI * 2 * pitch * t)
                                 + 0.25 * std::sin(2 * M_PI * 3 * pitch * t);
            v += int(std::lround(syllable * voice * p.loud / 1.75));
        }
        pcm.append(char(std::clamp(v, 0, 255)));
    }
}

inline QByteArray traffic(const std::vector<Piece> &pieces, unsigned seed = 7) {
    std::mt19937 rng(seed);
    QByteArray pcm;
    for (const Piece &p : pieces)
        append(pcm, p, rng);
    return pcm;
}

// About half a minute: bursts of 0.3 to 4 s, some steady, some fading in and out across the
// triggers; pauses of 0.2 to 5 s; one burst at the very start and one running to the very end.
inline QByteArray halfMinute() {
    return traffic({{1800, 90}, {2300, 0}, {350, 110}, {4700, 0}, {3900, 70, 1.7}, {240, 0}, {1200, 100},
                    {3100, 0}, {2600, 60, 2.9}, {1500, 0}, {3300, 40, 1.3}, {5200, 0}, {700, 120}, {900, 0},
                    {2900, 35, 4.3}, {600, 0}, {2200, 80, 0.9}});
}

}  // namespace voxsignal
