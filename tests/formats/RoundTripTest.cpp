// SPDX-License-Identifier: GPL-3.0-or-later
// Every format the codec manager offers for recording: 2 s of a speech-like signal go through
// the encoder in uneven chunks and back through the decoder; the blocks agree with the wave
// format record and the sound comes back.
#include "SweepSignal.h"
#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    WaveFormat format;
};

void PrintTo(const Case &c, std::ostream *os) {
    *os << "tag 0x" << std::hex << c.format.formatTag << std::dec << ' '
        << c.format.samplesPerSec << " Hz " << c.format.channels << " ch "
        << c.format.bitsPerSample << " bit " << c.format.avgBytesPerSec << " B/s";
}

std::vector<Case> offeredFormats() {
    std::vector<Case> cases;
    const CodecManager codecs;
    for (const FormatTagGroup &g : codecs.formatGroups())
        for (const WaveFormat &f : g.formats)
            cases.push_back({f});
    return cases;
}

std::string caseName(const testing::TestParamInfo<Case> &info) {
    const WaveFormat &f = info.param.format;
    std::string name = "tag" + std::to_string(f.formatTag) + "_" +
                       std::to_string(f.samplesPerSec) + "Hz_" + std::to_string(f.channels) +
                       "ch_" + std::to_string(f.bitsPerSample) + "bit";
    if (f.formatTag == WaveTag::MpegLayer3)
        name += "_" + std::to_string(f.avgBytesPerSec * 8 / 1000) + "kbps";
    return name;
}

// How close the decoded sound must be to what went in.
double threshold(const WaveFormat &f) {
    switch (f.formatTag) {
    case WaveTag::Pcm: return f.bitsPerSample == 16 ? 0.9999 : 0.999;
    case WaveTag::ALaw:
    case WaveTag::MuLaw: return 0.999;
    case WaveTag::ImaAdpcm:
    case WaveTag::MsAdpcm: return 0.995;
    default: return 0.95;  // GSM 6.10 and MPEG Layer-3 keep the band and lose detail
    }
}

class RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(RoundTrip, EncodesWholeBlocksAndDecodesBackToTheSameSound) {
    const WaveFormat &f = GetParam().format;
    const int channels = f.channels;
    const QVector<double> input = sweep::signal(int(f.samplesPerSec), channels, 2.0);
    const qint64 inputFrames = input.size() / channels;
    const QByteArray pcm = sweep::toPcm(input, 16);

    FormatEncoder encoder(f, 16);
    QByteArray encoded;
    QByteArray levelPcm;
    // Uneven chunks, not whole sample frames, like buffers from a capture device.
    for (qsizetype at = 0, step = 777; at < pcm.size(); at += step, step = step == 777 ? 2004 : 777) {
        const QByteArray chunk = encoder.encode(pcm.mid(at, step));
        ASSERT_EQ(chunk.size() % f.blockAlign, 0) << "a chunk ends inside a block";
        levelPcm += encoder.decodeToPcm(chunk);
        encoded += chunk;
    }
    encoded += encoder.flush();
    EXPECT_EQ(encoder.samplesEncoded(), inputFrames);
    ASSERT_EQ(encoded.size() % f.blockAlign, 0);

    const uint32_t spb = SamplesPerBlock(f);
    if (f.formatTag == WaveTag::Pcm || f.formatTag == WaveTag::ALaw || f.formatTag == WaveTag::MuLaw) {
        EXPECT_EQ(encoded.size(), inputFrames * f.blockAlign);
    } else if (f.formatTag != WaveTag::MpegLayer3) {
        // Block-coded: the last block is padded, nothing more.
        EXPECT_EQ(encoded.size() / f.blockAlign, (inputFrames + spb - 1) / spb);
        EXPECT_EQ(f.avgBytesPerSec, uint64_t(f.blockAlign) * f.samplesPerSec / spb);
    } else {
        // The stream holds the stated bit rate (plus the codec's start and end frames).
        const double seconds = double(encoded.size()) / f.avgBytesPerSec;
        EXPECT_GT(seconds, 1.9);
        EXPECT_LT(seconds, 2.6);
    }

    FormatDecoder decoder(f);
    QByteArray decoded;
    for (qsizetype at = 0; at < encoded.size(); at += 333)
        decoded += decoder.decode(encoded.mid(at, 333));
    decoded += decoder.flush();
    ASSERT_EQ(decoded.size() % (2 * channels), 0);
    const qint64 decodedFrames = decoded.size() / (2 * channels);
    if (f.formatTag != WaveTag::MpegLayer3 && spb != 0)
        EXPECT_EQ(decodedFrames, encoded.size() / f.blockAlign * spb);
    else if (f.formatTag != WaveTag::MpegLayer3)
        EXPECT_EQ(decodedFrames, inputFrames);
    else
        EXPECT_GE(decodedFrames, inputFrames);

    const int maxLag = f.formatTag == WaveTag::MpegLayer3 ? 2600 : 0;
    const sweep::Match m = sweep::bestMatch(input, sweep::fromS16(decoded), channels, maxLag);
    EXPECT_GE(m.left, threshold(f)) << "delay " << m.lag;
    EXPECT_GE(m.right, threshold(f)) << "delay " << m.lag;

    // The level displays' copy is the same sound, up to what the last chunk left open.
    ASSERT_LE(levelPcm.size(), decoded.size());
    EXPECT_EQ(levelPcm, decoded.left(levelPcm.size()));
    EXPECT_GT(levelPcm.size(), decoded.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Offered, RoundTrip, testing::ValuesIn(offeredFormats()), caseName);

}  // namespace
