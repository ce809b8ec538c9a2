// SPDX-License-Identifier: GPL-3.0-or-later
// Recording in every recordable format: the input captures PCM from a device the test
// feeds, the encoding stage turns it into the chosen format, and ffprobe, sox and ffmpeg read
// the file the window wrote. Also the input's buffers in a block-coded format.
#include "SweepSignal.h"
#include "support/ListedFormats.h"
#include "support/FormFixture.h"

#include "formats/CodecManager.h"
#include "formats/InputEncoder.h"
#include "recording/WaveIn.h"
#include "widgets/TMMSlider.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// An empty result means success; any other text goes into the assertion's message. waitForFinished
// also returns false for a program that could not be started, so a missing tool ends as "did not
// finish". `out` is filled before the exit code is looked at, so it holds what a failed run
// printed too.
QString run(const QString &program, const QStringList &args, QByteArray *out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("did not finish");
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

struct FormatCase {
    const char *label;
    uint16_t tag;
    uint32_t rate;
    uint16_t channels;
    uint32_t kbps;         // MPEG Layer-3 only
    const char *ffCodec;   // as ffprobe names it
    const char *soxEncoding;  // soxi -e; nullptr where sox does not read the format
    // Lower bound for the match of the decoded file with the fed sound, applied to left and right
    // alike. It drops with the loss in the codec: 0.99 for PCM and the companded formats, 0.95 for
    // ADPCM, 0.6 for GSM and MP3.
    double minCorrelation;
};
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.label; }

WaveFormat formatOf(const FormatCase &c) { return listedFormat(c.label, c.tag, c.rate, c.channels, 16, c.kbps); }

class RecordEveryFormat : public WindowTest<::testing::TestWithParam<FormatCase>> {};

TEST_P(RecordEveryFormat, FileHoldsTheFormatAndTheSpeech) {
    const FormatCase &c = GetParam();
    const WaveFormat format = formatOf(c);
    const QString base = QDir(f.dir.path()).absoluteFilePath(QStringLiteral("rec"));
    newRecordingIn(format, QStringLiteral("rec"));
    w->trackbar1->setPosition(1);  // every buffer after the first is written
    w->ReadyBtn->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    // The device must run at the chosen format's rate and channel count but in 16-bit PCM,
    // whatever the file will hold: the coding comes after the capture.
    ASSERT_EQ(f.capture.format.sampleRate, int(c.rate));
    ASSERT_EQ(f.capture.format.channels, int(c.channels));
    ASSERT_EQ(f.capture.format.bitsPerSample, 16);

    const double seconds = 6;
    const QVector<double> in = sweep::signal(int(c.rate), c.channels, seconds);
    const QByteArray pcm = sweep::toPcm(in, 16);
    // Dividing the rate first keeps each delivery at whole frames: 8000 Hz mono gives 2000 * 1 * 2
    // = 4000 bytes, 44100 Hz stereo 11025 * 2 * 2 = 44100.
    const qsizetype chunk = qsizetype(c.rate / 4) * c.channels * 2;  // 250 ms
    int levelSeen = 0;
    for (qsizetype at = 0; at < pcm.size(); at += chunk) {
        // The clock moves by the length of the chunk before the chunk arrives, so the time the
        // window sees keeps step with the sound.
        f.clock.advanceMs(250);
        f.capture.deliver(pcm.mid(at, chunk));
        levelSeen = std::max(levelSeen, w->InputLevel());
    }
    EXPECT_GT(levelSeen, 5);  // the meter saw the sound decoded
    w->StopBtn->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    const QString file = base + QStringLiteral(".wav");

    QByteArray probe;
    ASSERT_EQ(run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=codec_name,sample_rate,channels,duration"),
                                              QStringLiteral("-of"), QStringLiteral("default=nw=1"), file},
                  &probe),
              QString());
    EXPECT_TRUE(probe.contains("codec_name=" + QByteArray(c.ffCodec) + "\n")) << probe.constData();
    EXPECT_TRUE(probe.contains("sample_rate=" + QByteArray::number(c.rate) + "\n")) << probe.constData();
    EXPECT_TRUE(probe.contains("channels=" + QByteArray::number(c.channels) + "\n")) << probe.constData();
    // ffprobe prints one key=value per line. The number starts 9 characters after `d`, the length
    // of "duration=", and runs to the line's end: in "duration=5.750000" the eight characters
    // after the sign are read.
    const int d = int(probe.indexOf("duration="));
    ASSERT_GE(d, 0) << probe.constData();
    const double duration = probe.mid(d + 9, probe.indexOf('\n', d) - d - 9).toDouble();
    // All but the first buffer, which the gate judged on the silence before it.
    const double buffer = double(w->WaveIn1->BufferSize() / std::max<int>(1, format.blockAlign) * format.blockAlign)
                          / format.avgBytesPerSec;
    // `buffer` is the length in seconds of one buffer cut to whole blocks. With 1792 bytes at 4055
    // bytes per second it is 0.44 s, so the file must last longer than 6 - 0.44 - 0.5 = 5.06 s.
    EXPECT_GT(duration, seconds - buffer - 0.5) << probe.constData();
    EXPECT_LT(duration, seconds + 0.5) << probe.constData();

    if (c.soxEncoding) {
        QByteArray enc, rate, chans;
        ASSERT_EQ(run(QStringLiteral("soxi"), {QStringLiteral("-e"), file}, &enc), QString());
        run(QStringLiteral("soxi"), {QStringLiteral("-r"), file}, &rate);
        run(QStringLiteral("soxi"), {QStringLiteral("-c"), file}, &chans);
        EXPECT_EQ(enc.trimmed(), QByteArray(c.soxEncoding));
        EXPECT_EQ(rate.trimmed().toUInt(), c.rate);
        EXPECT_EQ(chans.trimmed().toUInt(), c.channels);
    }

    QByteArray decoded;
    ASSERT_EQ(run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                             QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")},
                  &decoded),
              QString());
    // The file starts later in the sound than the capture did: find where, on a quarter of
    // a second from half a second into the file.
    const QVector<double> out = sweep::fromS16(decoded);
    const qsizetype window = qsizetype(c.rate / 4) * c.channels;
    ASSERT_GT(out.size(), window * 4);
    // The probed piece lies half a second into a file that itself starts about one buffer late, so
    // the expected lag is near buffer + 0.5 s. Searching up to buffer + 1.0 s leaves half a second
    // to spare; a smaller limit could stop short of the true position.
    const sweep::Match m =
        sweep::bestMatch(out.mid(window * 2, window), in, c.channels, int(c.rate * (buffer + 1.0)));
    EXPECT_GT(m.left, c.minCorrelation) << "lag " << m.lag;
    EXPECT_GT(m.right, c.minCorrelation) << "lag " << m.lag;
}

// The labels become test names, so they must be unique and free of spaces and punctuation, as
// gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Formats, RecordEveryFormat,
    ::testing::Values(
        FormatCase{"Pcm16", WaveTag::Pcm, 8000, 1, 0, "pcm_s16le", "Signed Integer PCM", 0.99},
        FormatCase{"ALaw", WaveTag::ALaw, 8000, 1, 0, "pcm_alaw", "A-law", 0.99},
        FormatCase{"MuLawStereo", WaveTag::MuLaw, 8000, 2, 0, "pcm_mulaw", "u-law", 0.99},
        FormatCase{"ImaAdpcm", WaveTag::ImaAdpcm, 8000, 1, 0, "adpcm_ima_wav", "IMA ADPCM", 0.95},
        FormatCase{"ImaAdpcmStereo44k", WaveTag::ImaAdpcm, 44100, 2, 0, "adpcm_ima_wav", "IMA ADPCM", 0.95},
        FormatCase{"MsAdpcm", WaveTag::MsAdpcm, 8000, 1, 0, "adpcm_ms", "MS ADPCM", 0.95},
        FormatCase{"Gsm610", WaveTag::Gsm610, 8000, 1, 0, "gsm_ms", "GSM", 0.6},
        FormatCase{"Mp3", WaveTag::MpegLayer3, 8000, 1, 32, "mp3", nullptr, 0.6},
        FormatCase{"Mp3Stereo44k", WaveTag::MpegLayer3, 44100, 2, 128, "mp3", nullptr, 0.6}),
    [](const ::testing::TestParamInfo<FormatCase> &i) { return std::string(i.param.label); });

// ---- The input's buffers in an encoded format ------------------------------------------------

struct BufferCase {
    const char *label;
    uint16_t tag;
    int expectedSize;  // 2004 rounded down to whole blocks
};
void PrintTo(const BufferCase &c, std::ostream *os) { *os << c.label; }
class EncodedBuffers : public ::testing::TestWithParam<BufferCase> {};

TEST_P(EncodedBuffers, AreWholeBlocksAndTheLastOneCarriesTheRest) {
    const CodecManager codecs;
    // The first format listed for the tag is used, so the sizes in the table below hold for that
    // entry's block size. Reordering the codec's list can change them.
    const WaveFormat format = codecs.formats(GetParam().tag).first();
    FakeCaptureDevice device;
    TMMWaveIn in(device);
    // The factory has to be in place before Start, because a coded format cannot be opened without
    // an encoding stage, as the last test here shows.
    in.EncoderFactory = CodecStreamEncoderFactory();
    in.SetWaveFormat(format);
    QList<int> sizes;
    QByteArray display;
    // Each buffer is decoded for display inside the callback, once and in the order of arrival, so
    // `display` grows into one continuous piece of sound.
    in.Output = [&](const QByteArray &b) {
        sizes.append(int(b.size()));
        display += in.DisplayPcm(b);
    };
    in.Start();
    EXPECT_TRUE(in.Encoding());
    EXPECT_EQ(in.DisplayFormat().bitsPerSample, 16);
    const QByteArray pcm = sweep::toPcm(sweep::signal(int(format.samplesPerSec), format.channels, 3), 16);
    // Pieces of 1000 bytes are unrelated to the codec's block size, so the input has to carry
    // samples over from one delivery to the next to fill whole blocks.
    for (qsizetype at = 0; at < pcm.size(); at += 1000)
        device.deliver(pcm.mid(at, 1000));
    in.Close();
    ASSERT_GE(sizes.size(), 2);
    // The last buffer is left out here since it may be short. The two checks after the loop hold
    // it to at least one byte and at most the full size.
    for (int i = 0; i + 1 < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], GetParam().expectedSize) << "buffer " << i;
    EXPECT_GT(sizes.last(), 0);
    EXPECT_LE(sizes.last(), GetParam().expectedSize);
    // The displays got the sound back, about as long as it went in.
    EXPECT_NEAR(double(display.size()), double(pcm.size()), double(pcm.size()) * 0.1);
    EXPECT_FALSE(in.Encoding());
}

// The sizes come from 2004 bytes: one-byte blocks keep all 2004, 256-byte blocks fit 7 times
// (1792) and 65-byte blocks 30 times (1950).
INSTANTIATE_TEST_SUITE_P(Formats, EncodedBuffers,
                         ::testing::Values(BufferCase{"ALaw", WaveTag::ALaw, 2004},
                                           BufferCase{"ImaAdpcm256", WaveTag::ImaAdpcm, 1792},
                                           BufferCase{"Gsm65", WaveTag::Gsm610, 1950}),
                         [](const ::testing::TestParamInfo<BufferCase> &i) { return std::string(i.param.label); });

TEST(EncodedInput, WithoutAnEncodingStageOpenFailsAndLeavesTheInputClosed) {
    const CodecManager codecs;
    FakeCaptureDevice device;
    TMMWaveIn in(device);
    in.SetWaveFormat(codecs.formats(WaveTag::Gsm610).first());
    try {
        in.Open();
        FAIL() << "opened";
    } catch (const AppError &e) {
        // Just the start of the message is compared, so the reason that follows it can be reworded
        // freely.
        EXPECT_TRUE(e.message().startsWith(u"WaveInOpen:\n\r")) << e.message().toStdString();
    }
    // The input's state and the device's flag are checked separately: a failed Open must not leave
    // the device held behind an input that calls itself closed.
    EXPECT_FALSE(in.Opened());
    EXPECT_FALSE(device.opened);
}

}  // namespace
