// SPDX-License-Identifier: GPL-3.0-or-later
// The wave format records and the encoded blocks, put into a plain WAV file, are read the
// same way by ffprobe/ffmpeg and by sox: same codec, rate, channels and sample count.
#include "SweepSignal.h"
#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

namespace {

// Called without an explicit type, it writes as many bytes as the member's own type has. A changed
// type in WaveFormat would therefore move the fields after it in the file.
template <typename T>
void put(QByteArray &b, T v) {
    b.append(reinterpret_cast<const char *>(&v), sizeof v);
}

QByteArray chunk(const char *id, const QByteArray &body) {
    QByteArray c(id, 4);
    put<uint32_t>(c, uint32_t(body.size()));
    c += body;
    // RIFF chunks start on even offsets. The pad byte is not counted in the size: a body of three
    // bytes has the size 3 but takes up twelve bytes with its header.
    if (body.size() % 2)
        c += '\0';
    return c;
}

QByteArray wavFile(const WaveFormat &f, const QByteArray &data, qint64 samples) {
    QByteArray fmt;
    put(fmt, f.formatTag);
    put(fmt, f.channels);
    put(fmt, f.samplesPerSec);
    put(fmt, f.avgBytesPerSec);
    put(fmt, f.blockAlign);
    put(fmt, f.bitsPerSample);
    // A plain PCM record ends after 16 bytes. Others go on with the length of the extra bytes and
    // then those bytes, and readers rely on the two agreeing.
    if (!f.isPcm()) {
        put(fmt, f.cbSize());
        fmt += f.extra;
    }
    // The form type stands before the first chunk and is counted in the RIFF size.
    QByteArray body = "WAVE" + chunk("fmt ", fmt);
    // The fact chunk gives the sample count, which a reader cannot work out from the data size of
    // a compressed format alone.
    if (!f.isPcm()) {
        QByteArray fact;
        put<uint32_t>(fact, uint32_t(samples));
        body += chunk("fact", fact);
    }
    body += chunk("data", data);
    return chunk("RIFF", body);
}

// Returns an empty string on success and the error text otherwise, so comparing it with QString()
// prints the reason when a test fails. The arguments go over as a list, without a shell, so paths
// need no quoting.
QString run(const QString &program, const QStringList &args, QByteArray *stdOut = nullptr) {
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started, so a missing tool is reported with this
    // same text.
    if (!p.waitForFinished(60000))
        return QStringLiteral("did not finish");
    if (stdOut)
        *stdOut = p.readAllStandardOutput();
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

struct Case {
    const char *what;
    uint16_t tag;
    uint32_t rate;
    uint16_t channels;
    const char *ffmpegCodec;
    bool sox;  // sox reads this format
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

class ExternalReaders : public testing::TestWithParam<Case> {};

// Encodes two seconds of sweep, wraps them in a WAV file and compares what the outside programs
// report with the record it came from.
TEST_P(ExternalReaders, AgreeWithTheRecord) {
    const Case &c = GetParam();
    const CodecManager codecs;
    WaveFormat f;
    bool found = false;
    // The first match on rate and channels is taken, without a look at the width. The PCM case
    // expects pcm_u8, so it relies on 8 bits being listed before 16.
    for (const WaveFormat &g : codecs.formats(c.tag))
        if (g.samplesPerSec == c.rate && g.channels == c.channels) {
            f = g;
            found = true;
            break;
        }
    ASSERT_TRUE(found);

    const QVector<double> input = sweep::signal(int(c.rate), c.channels, 2.0);
    FormatEncoder encoder(f);
    QByteArray data = encoder.encode(sweep::toPcm(input, 16));
    data += encoder.flush();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.wav"));
    {
        // The inner block closes the file, which writes out buffered data before the other
        // programs open it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // samplesEncoded is read after flush, once the encoder has seen its whole input.
        file.write(wavFile(f, data, encoder.samplesEncoded()));
    }

    QByteArray probe;
    ASSERT_EQ(run(QStringLiteral("ffprobe"),
                  {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels",
                   "-of", "default=noprint_wrappers=1", path},
                  &probe),
              QString());
    EXPECT_TRUE(probe.contains("codec_name=" + QByteArray(c.ffmpegCodec))) << probe.constData();
    EXPECT_TRUE(probe.contains("sample_rate=" + QByteArray::number(c.rate))) << probe.constData();
    EXPECT_TRUE(probe.contains("channels=" + QByteArray::number(c.channels))) << probe.constData();

    // ffmpeg decodes the file to the sound that went in.
    QByteArray pcm;
    ASSERT_EQ(run(QStringLiteral("ffmpeg"),
                  {"-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"}, &pcm),
              QString());
    // MP3 encoding and decoding add a delay, so the match may be shifted; the other formats must
    // line up exactly.
    const int maxLag = c.tag == WaveTag::MpegLayer3 ? 2600 : 0;
    const sweep::Match m = sweep::bestMatch(input, sweep::fromS16(pcm), c.channels, maxLag);
    EXPECT_GT(m.left, 0.95);
    EXPECT_GT(m.right, 0.95);

    if (c.sox) {
        QByteArray info;
        ASSERT_EQ(run(QStringLiteral("soxi"), {"-r", path}, &info), QString());
        EXPECT_EQ(info.trimmed().toUInt(), c.rate);
        ASSERT_EQ(run(QStringLiteral("soxi"), {"-c", path}, &info), QString());
        EXPECT_EQ(info.trimmed().toUInt(), c.channels);
        // sox counts the samples of whole blocks.
        ASSERT_EQ(run(QStringLiteral("soxi"), {"-s", path}, &info), QString());
        const uint32_t spb = SamplesPerBlock(f);
        // Division comes first and counts blocks. For mono IMA at 8000 Hz, 16000 samples need 32
        // blocks of 505, so 16160 are expected. Formats with no samples per block use the
        // encoder's own count.
        const qint64 expected = spb ? data.size() / f.blockAlign * spb : encoder.samplesEncoded();
        EXPECT_EQ(info.trimmed().toLongLong(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnePerTag, ExternalReaders,
    testing::Values(Case{"pcm", 1, 22050, 2, "pcm_u8", true},
                    Case{"alaw", 6, 8000, 1, "pcm_alaw", true},
                    Case{"mulaw", 7, 11025, 2, "pcm_mulaw", true},
                    Case{"ima", 0x11, 8000, 1, "adpcm_ima_wav", true},
                    Case{"ima stereo 44k", 0x11, 44100, 2, "adpcm_ima_wav", true},
                    Case{"ms adpcm", 2, 8000, 1, "adpcm_ms", true},
                    Case{"ms adpcm stereo 48k", 2, 48000, 2, "adpcm_ms", true},
                    Case{"gsm", 0x31, 8000, 1, "gsm_ms", true},
                    Case{"mp3", 0x55, 8000, 1, "mp3", false},
                    Case{"mp3 stereo 44k", 0x55, 44100, 2, "mp3", false}));

}  // namespace
