// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaymodels/PcmSamples.h"

// Averages each interleaved frame into one 16-bit sample. Unsupported bit depths or channel counts
// give an empty result, and a trailing partial frame is dropped: 10 bytes of 16-bit stereo yield
// two samples.
QVector<qint16> pcmToMono16(const QByteArray &pcm, int bitsPerSample, int channels)
{
    QVector<qint16> out;
    if ((bitsPerSample != 8 && bitsPerSample != 16) || channels < 1)
        return out;
    const int bytes = bitsPerSample / 8;
    const int frameBytes = bytes * channels;
    const qsizetype frames = pcm.size() / frameBytes;
    out.resize(frames);
    const auto *p = reinterpret_cast<const unsigned char *>(pcm.constData());
    for (qsizetype i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c, p += bytes)
            sum += bytes == 1 ? (int(p[0]) - 128) * 256 : int(qint16(p[0] | (p[1] << 8)));
        out[i] = qint16(sum / channels);
    }
    return out;
}
