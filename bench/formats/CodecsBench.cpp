// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time to encode one minute of 8 kHz mono 16-bit PCM into each offered 8 kHz mono
// format, and to decode it back. Prints figures; asserts nothing.
#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "formats/FormatTexts.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Processor time of the whole process, so time spent waiting is left out. Two readings are
// subtracted to get a cost.
double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

QByteArray minuteOfSpeechLikePcm() {
    const int rate = 8000;
    QByteArray pcm;
    pcm.reserve(rate * 60 * 2);
    double phase = 0;
    for (int i = 0; i < rate * 60; ++i) {
        const double t = double(i) / rate;
        // The bracket runs from 0 to 1 and back every 3 s, so the tone glides from 300 Hz at t = 0
        // to 1200 Hz at t = 1.5 and down again.
        const double freq = 300 + 900 * (0.5 - 0.5 * std::cos(2 * M_PI * t / 3));
        // Adding up the phase step by step keeps the wave continuous while the frequency changes.
        phase += 2 * M_PI * freq / rate;
        // The envelope swings between 0 and 16000 four times a second, which stays inside the
        // range of int16_t.
        const auto v = int16_t(std::lround(8000 * (1 + std::sin(2 * M_PI * 4 * t)) * std::sin(phase)));
        pcm.append(reinterpret_cast<const char *>(&v), 2);
    }
    return pcm;
}

}  // namespace

int main() {
    const CodecManager codecs;
    const QByteArray pcm = minuteOfSpeechLikePcm();
    std::printf("%-48s %12s %12s %12s\n", "format (one minute, 8 kHz mono)", "encode ms",
                "decode ms", "bytes");
    for (const FormatTagGroup &g : codecs.formatGroups()) {
        for (const WaveFormat &f : g.formats) {
            if (f.samplesPerSec != 8000 || f.channels != 1)
                continue;
            FormatEncoder encoder(f, 16);
            const double t0 = cpuSeconds();
            QByteArray encoded;
            // The 960,000 bytes make 479 buffers of 1002 samples and a last one of 84 bytes, where
            // mid() returns just what is left.
            for (qsizetype at = 0; at < pcm.size(); at += 2004)  // capture-sized buffers
                encoded += encoder.encode(pcm.mid(at, 2004));
            // The flushed tail belongs to the encoded minute, so it counts in both the encode time
            // and the byte total.
            encoded += encoder.flush();
            const double t1 = cpuSeconds();
            FormatDecoder decoder(f);
            QByteArray decoded = decoder.decode(encoded);
            decoded += decoder.flush();
            const double t2 = cpuSeconds();
            const QString name = ShowRecordFormatText(&f, &codecs, QLocale::c());
            std::printf("%-48s %12.1f %12.1f %12lld\n", qPrintable(name), (t1 - t0) * 1000,
                        (t2 - t1) * 1000, static_cast<long long>(encoded.size()));
        }
    }
    return 0;
}
