// SPDX-License-Identifier: GPL-3.0-or-later
// File conversion without a window: a speech file into every recordable format and back,
// judged by ffprobe and by the correlation of the sound; sources of other widths, rates and
// codecs; and every way a conversion can fail, which must leave S, an existing T and the
// target's folder exactly as they were.
#include "SweepSignal.h"
#include "formats/CodecManager.h"
#include "formats/Conversion.h"
#include "platform/AppError.h"
#include "platform/DiskSpace.h"
#include "recording/Wave.h"
#include "recording/WaveReader.h"
#include "support/AudioRig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>

namespace {

// Callers take an empty string as success. A program that cannot be started comes back as "did not
// finish", which is how Speech notices a missing tool; a crash counts as failure only through what
// the program wrote to its error output.
QString runProgram(const QString &program, const QStringList &args, QByteArray *stdOut = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return program + QStringLiteral(" did not finish");
    if (stdOut)
        *stdOut = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString()
                                                                        : QString::fromUtf8(p.readAllStandardError());
}

// A file that is missing or cannot be opened reads as empty. Comparing before and after therefore
// also works for a file that was absent both times.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_* returns from the function it stands in, hence the void result here. A failed write
// marks the test as failed, but the caller carries on.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Names in a folder other than the ones given: what a conversion left behind.
QStringList leftovers(const QString &dir, const QStringList &expected) {
    // Hidden names are included so that a temporary file starting with a dot is noticed too.
    // Folders are not listed.
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : expected)
        names.removeAll(e);
    return names;
}

// Reports 1 TiB free, far more than these tests write, so space plays no part where this disk is
// used.
class BigDisk final : public DiskSpace {
public:
    qint64 freeBytes(const QString &) const override { return 1LL << 40; }
    qint64 totalBytes(const QString &) const override { return 1LL << 41; }
};

// Free space that runs out: `answersBeforeFull` answers of `before` bytes, then `after`
// bytes. Counts the questions.
class FillingDisk final : public DiskSpace {
public:
    // Note the order: `after` comes before `before`. FillingDisk(1, 0, 40000) answers 40000 once
    // and then 0; FillingDisk(0, -1) answers -1 from the first question on.
    FillingDisk(int answersBeforeFull, qint64 after, qint64 before = 1LL << 40)
        : m_left(answersBeforeFull), m_after(after), m_before(before) {}
    qint64 freeBytes(const QString &) const override {
        ++asked;
        // The counter runs on below zero, which still selects `after`. It and `asked` are mutable
        // because the interface makes this method const.
        return m_left-- > 0 ? m_before : m_after;
    }
    qint64 totalBytes(const QString &) const override { return 1LL << 41; }
    mutable int asked = 0;

private:
    mutable int m_left;
    qint64 m_after;
    qint64 m_before;
};

// An encoder whose codec fails at its n-th call.
class FailingEncoder final : public StreamEncoder {
public:
    // `failAt` counts from 1, since the counter is raised before the comparison: 2 lets the first
    // encode through and throws at the second. Other calls hand the PCM back unchanged, so no real
    // codec is involved.
    explicit FailingEncoder(int failAt) : m_failAt(failAt) {}
    QByteArray encode(const QByteArray &pcm) override {
        if (++m_calls == m_failAt)
            throw AppError(QStringLiteral("avcodec_send_frame: Invalid argument"));
        return pcm;
    }
    QByteArray flush() override { return {}; }
    QByteArray decodeToPcm(const QByteArray &encoded) override { return encoded; }

private:
    int m_failAt;
    int m_calls = 0;
};

// Finds a listed format by tag, rate and channels; a `kbps` of 0 accepts any bit rate and the
// first match wins. For MP3, 2000 bytes per second give 2000 * 8 / 1000 = 16. The sample width is
// not compared. Without a match the test is marked as failed and goes on with an empty format.
WaveFormat recordable(uint16_t tag, uint32_t rate, uint16_t channels, uint32_t kbps = 0) {
    const CodecManager codecs;
    for (const WaveFormat &f : codecs.formats(tag))
        if (f.samplesPerSec == rate && f.channels == channels &&
            (kbps == 0 || f.avgBytesPerSec * 8 / 1000 == kbps))
            return f;
    ADD_FAILURE() << "no recordable format " << tag << ' ' << rate << ' ' << channels;
    return {};
}

// ---- The speech source, made once -----------------------------------------------------------

// Speech from espeak-ng, kept under 3 kHz so that every recordable rate holds all of it,
// as 16 kHz 16-bit mono PCM.
class Speech {
public:
    // Made at the first call and shared by the tests that follow. A failed attempt is not
    // repeated: ok() stays false and each test that needs the speech skips itself.
    static Speech &get() {
        static Speech s;
        return s;
    }
    bool ok() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    const QVector<double> &samples() const { return m_samples; }

private:
    // Any step that fails returns early and leaves m_path empty. The low-pass filter stands before
    // the rate change in sox's chain, so the speech is already limited when it is resampled to 16
    // kHz.
    Speech() {
        const QString raw = m_dir.filePath(QStringLiteral("raw.wav"));
        const QString out = m_dir.filePath(QStringLiteral("speech.wav"));
        if (!runProgram(QStringLiteral("espeak-ng"),
                        {QStringLiteral("-w"), raw, QStringLiteral("Engine seven, respond to the north gate.")})
                 .isEmpty() ||
            !runProgram(QStringLiteral("sox"), {raw, QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
                                                QStringLiteral("1"), out, QStringLiteral("lowpass"),
                                                QStringLiteral("3000"), QStringLiteral("rate"), QStringLiteral("16000")})
                 .isEmpty())
            return;
        audiorig::Pcm f;
        QByteArray pcm;
        // The width is checked because fromS16 reads two bytes per sample; audio of another width
        // would turn into noise and not into an error.
        if (!audiorig::readWav(out, &f, &pcm) || f.bits != 16)
            return;
        m_samples = sweep::fromS16(pcm);
        // Set last, because ok() looks at this alone: a path that is set means the samples are
        // loaded too.
        m_path = out;
    }
    // Owns the folder m_path points into and deletes it when destroyed. As a member of the shared
    // object it lasts until the program ends, so the path stays usable in every test.
    QTemporaryDir m_dir;
    QString m_path;
    QVector<double> m_samples;
};

// ---- Into every recordable format and back ---------------------------------------------------

struct Target {
    // Wrapping the format gives the parameter a type of this file's own, so gtest finds the
    // PrintTo below and prints readable values instead of raw bytes.
    WaveFormat format;
};

void PrintTo(const Target &t, std::ostream *os) {
    *os << "tag 0x" << std::hex << t.format.formatTag << std::dec << ' ' << t.format.samplesPerSec << " Hz "
        << t.format.channels << " ch " << t.format.bitsPerSample << " bit " << t.format.avgBytesPerSec << " B/s";
}

// Runs while gtest registers the tests, before the first one starts. A format added to the codec
// manager gets its test by itself, but a new tag also needs a case in ffprobeCodec and in
// threshold.
std::vector<Target> everyRecordableFormat() {
    std::vector<Target> all;
    const CodecManager codecs;
    for (const FormatTagGroup &g : codecs.formatGroups())
        for (const WaveFormat &f : g.formats)
            all.push_back({f});
    return all;
}

// Names must be unique and may hold only letters, digits and underscores. 8-bit mono PCM at 8000
// Hz becomes "tag1_8000Hz_1ch_8bit". MP3 adds its bit rate, since several entries can share tag,
// rate and channels.
std::string targetName(const testing::TestParamInfo<Target> &info) {
    const WaveFormat &f = info.param.format;
    std::string name = "tag" + std::to_string(f.formatTag) + "_" + std::to_string(f.samplesPerSec) + "Hz_" +
                       std::to_string(f.channels) + "ch_" + std::to_string(f.bitsPerSample) + "bit";
    if (f.formatTag == WaveTag::MpegLayer3)
        name += "_" + std::to_string(f.avgBytesPerSec * 8 / 1000) + "kbps";
    return name;
}

// The codec name ffprobe gives for the target's stream.
QString ffprobeCodec(const WaveFormat &f) {
    // An unlisted tag gives an empty name, which cannot equal what ffprobe prints, so a new format
    // fails its test until it is added here.
    switch (f.formatTag) {
    case WaveTag::Pcm: return f.bitsPerSample == 8 ? QStringLiteral("pcm_u8") : QStringLiteral("pcm_s16le");
    case WaveTag::ALaw: return QStringLiteral("pcm_alaw");
    case WaveTag::MuLaw: return QStringLiteral("pcm_mulaw");
    case WaveTag::ImaAdpcm: return QStringLiteral("adpcm_ima_wav");
    case WaveTag::MsAdpcm: return QStringLiteral("adpcm_ms");
    case WaveTag::Gsm610: return QStringLiteral("gsm_ms");
    case WaveTag::MpegLayer3: return QStringLiteral("mp3");
    default: return {};
    }
}

// How closely the speech that comes back must follow the speech that went in.
double threshold(const WaveFormat &f) {
    // These are lower bounds for the round trip: source to target format and back to 16 kHz,
    // 16-bit mono. An unlisted tag gets 1, a perfect match, so it does not slip through on a loose
    // bound.
    switch (f.formatTag) {
    case WaveTag::Pcm: return f.bitsPerSample == 16 ? 0.999 : 0.995;
    case WaveTag::ALaw:
    case WaveTag::MuLaw: return 0.998;
    case WaveTag::ImaAdpcm:
    case WaveTag::MsAdpcm: return 0.99;
    case WaveTag::Gsm610: return 0.93;  // a vocoder: the voice more than the waveform
    case WaveTag::MpegLayer3: return 0.9;  // down to 8 kbit/s for stereo at 8 kHz
    default: return 1;
    }
}

class IntoEveryFormat : public testing::TestWithParam<Target> {};

TEST_P(IntoEveryFormat, FfprobeReadsTheFormatAndTheSpeechComesBack) {
    const Speech &speech = Speech::get();
    if (!speech.ok())
        GTEST_SKIP() << "espeak-ng or sox missing";
    const WaveFormat &f = GetParam().format;
    QTemporaryDir dir;
    const QString converted = dir.filePath(QStringLiteral("converted.wav"));
    const QString back = dir.filePath(QStringLiteral("back.wav"));
    const CodecManager codecs;
    const BigDisk disk;
    // The seams hold plain pointers, so the codec manager and the disk must outlive each
    // ConvertFile call; here they live as long as the test.
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    // A message from the codec fails the test even when ConvertFile goes on to return true.
    seams.codecError = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
    ASSERT_TRUE(ConvertFile(speech.path(), converted, f, seams));

    QByteArray probe;
    ASSERT_EQ(runProgram(QStringLiteral("ffprobe"),
                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                          QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"),
                          QStringLiteral("default=noprint_wrappers=1"), converted},
                         &probe),
              QString());
    const QString expected = QStringLiteral("codec_name=%1\nsample_rate=%2\nchannels=%3\n")
                                 .arg(ffprobeCodec(f))
                                 .arg(f.samplesPerSec)
                                 .arg(f.channels);
    // The whole output is compared, not searched, so an additional stream or a further line would
    // fail as well. The fields stand in the order ffprobe prints them.
    EXPECT_EQ(QString::fromUtf8(probe), expected);

    // Back to the source's own format: a compressed file is a source too.
    ASSERT_TRUE(ConvertFile(converted, back, WaveFormat::pcm(16000, 16, 1), seams));
    audiorig::Pcm pf;
    QByteArray pcm;
    ASSERT_TRUE(audiorig::readWav(back, &pf, &pcm));
    const QVector<double> out = sweep::fromS16(pcm);
    const QVector<double> &in = speech.samples();
    // Long enough: no more than the codec's padding and delay beyond the source.
    EXPECT_GE(out.size(), in.size() - 16);
    // The search range for the delay, in samples at 16 kHz. MP3 gets far more room, up to 6000
    // samples or 0.375 s; for the others 64 samples are 4 ms.
    const int maxLag = f.formatTag == WaveTag::MpegLayer3 ? 6000 : 64;
    // For a format other than MP3 the surplus may reach 64 + 4608 + 2048 = 6720 samples, 0.42 s at
    // 16 kHz. This catches a conversion that appends a stretch of silence or repeats a block.
    EXPECT_LE(out.size(), in.size() + maxLag + 2 * 1152 * 2 + 2 * 1024);
    // The source is looked for in the result, so the lag is the delay the round trip added. Both
    // are mono, whatever the target's channel count, so the left value alone is judged.
    const sweep::Match m = sweep::bestMatch(in, out, 1, maxLag);
    EXPECT_GE(m.left, threshold(f)) << "delay " << m.lag;
}

INSTANTIATE_TEST_SUITE_P(Recordable, IntoEveryFormat, testing::ValuesIn(everyRecordableFormat()), targetName);

// ---- Sources of any width, rate, channel count and codec -------------------------------------

struct Source {
    const char *label;
    // Placed between the input and the output path on the command line, where sox applies them to
    // the output file.
    QStringList soxFormat;  // sox output options for the source
};
void PrintTo(const Source &s, std::ostream *os) { *os << s.label; }

class AnySource : public testing::TestWithParam<Source> {};

TEST_P(AnySource, ConvertsIntoImaAdpcmAtEightKilohertz) {
    const Speech &speech = Speech::get();
    if (!speech.ok())
        GTEST_SKIP() << "espeak-ng or sox missing";
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.wav"));
    ASSERT_EQ(runProgram(QStringLiteral("sox"), QStringList{speech.path()} + GetParam().soxFormat + QStringList{source}),
              QString());
    // Kept to show that converting only reads the source: the bytes are compared again straight
    // after ConvertFile.
    const QByteArray before = fileBytes(source);
    const QString target = dir.filePath(QStringLiteral("target.wav"));
    const CodecManager codecs;
    const BigDisk disk;
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    // One fixed target for all sources, so a failure points at the reading side: the width, the
    // resampling, the mix to mono or the source's codec.
    const WaveFormat ima = recordable(WaveTag::ImaAdpcm, 8000, 1);
    ASSERT_TRUE(ConvertFile(source, target, ima, seams));
    EXPECT_EQ(fileBytes(source), before);

    const QString back = dir.filePath(QStringLiteral("back.wav"));
    ASSERT_TRUE(ConvertFile(target, back, WaveFormat::pcm(16000, 16, 1), seams));
    audiorig::Pcm pf;
    QByteArray pcm;
    ASSERT_TRUE(audiorig::readWav(back, &pf, &pcm));
    const sweep::Match m = sweep::bestMatch(speech.samples(), sweep::fromS16(pcm), 1, 64);
    // The bound is below the 0.99 that IMA ADPCM must reach from the clean speech, because a
    // source such as GSM or 8-bit PCM at 11025 Hz has already lost some of it.
    EXPECT_GE(m.left, 0.95) << "delay " << m.lag;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, AnySource,
    testing::Values(
        Source{"Pcm24BitStereo44k", {"-b", "24", "-c", "2", "-r", "44100"}},
        Source{"Float32Stereo48k", {"-e", "floating-point", "-b", "32", "-c", "2", "-r", "48000"}},
        Source{"Pcm8BitMono11k", {"-b", "8", "-e", "unsigned-integer", "-r", "11025"}},
        Source{"Gsm", {"-e", "gsm-full-rate", "-r", "8000", "-c", "1", "-t", "wav"}}),
    [](const testing::TestParamInfo<Source> &i) { return std::string(i.param.label); });

// ---- Blocks and progress ---------------------------------------------------------------------

TEST(ConversionBlocks, AboutOneSecondOfWholeSourceBlocks) {
    struct Case {
        WaveFormat source;
        qint64 bytes;
    };
    WaveFormat tiny = recordable(WaveTag::ImaAdpcm, 8000, 1);
    tiny.avgBytesPerSec = 100;  // less than one block per second
    const Case cases[] = {
        {WaveFormat::pcm(8000, 8, 1), 8000},
        {WaveFormat::pcm(44100, 16, 2), 176400},
        {recordable(WaveTag::ImaAdpcm, 8000, 1), 4055 / 256 * 256},
        {recordable(WaveTag::MpegLayer3, 8000, 1, 16), 2000},
        {tiny, 256},
    };
    // Whole blocks are rounded down: 4055 / 256 is 15, so 15 * 256 = 3840 bytes. For `tiny`, 100 /
    // 256 would round to 0 and the conversion would never advance, so one block of 256 bytes is
    // the least.
    for (const Case &c : cases)
        EXPECT_EQ(ConversionBlockBytes(c.source), c.bytes) << c.source.formatTag << ' ' << c.source.avgBytesPerSec;
}

TEST(ConversionProgress, ReportsEveryBlockFromNoneToAll) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("s.wav"));
    const audiorig::Pcm pcm8{8000, 8, 1};
    // 3.5 s: three whole blocks of a second and a half one.
    ASSERT_TRUE(audiorig::writeWav(source, pcm8, audiorig::tone(pcm8, 440, 3500)));
    const CodecManager codecs;
    const BigDisk disk;
    QList<QPair<qint64, qint64>> calls;
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    // The first report, with 0 done, comes before any block and the last has done equal to total.
    // 3.5 s at 8000 bytes per second are 28000 bytes, so the final step is 4000 and not 8000.
    seams.progress = [&](qint64 done, qint64 total) { calls.append({done, total}); };
    ASSERT_TRUE(ConvertFile(source, dir.filePath(QStringLiteral("t.wav")), recordable(WaveTag::ALaw, 8000, 1), seams));
    const QList<QPair<qint64, qint64>> expected{{0, 28000}, {8000, 28000}, {16000, 28000}, {24000, 28000},
                                                {28000, 28000}};
    EXPECT_EQ(calls, expected);
}

// A source cut off inside its audio (a recording the power cut short) gives what reached
// the disk.
TEST(ConversionSources, CutInsideTheAudioConvertsWhatIsThere) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("s.wav"));
    const audiorig::Pcm pcm16{8000, 16, 1};
    ASSERT_TRUE(audiorig::writeWav(source, pcm16, audiorig::tone(pcm16, 440, 2000)));
    QFile cut(source);
    // The header, 44 bytes long, still promises 32000 bytes while 16001 are there. The odd byte is
    // half a sample and must be dropped: 8000 whole samples remain, which make 8000 bytes in the
    // 8-bit target.
    ASSERT_TRUE(cut.resize(44 + 16000 + 1));  // one second and an odd byte of the two
    const CodecManager codecs;
    const BigDisk disk;
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    const QString target = dir.filePath(QStringLiteral("t.wav"));
    ASSERT_TRUE(ConvertFile(source, target, WaveFormat::pcm(8000, 8, 1), seams));
    audiorig::Pcm f;
    QByteArray pcm;
    ASSERT_TRUE(audiorig::readWav(target, &f, &pcm));
    EXPECT_EQ(pcm.size(), 8000);
}

// ---- Replacing T -----------------------------------------------------------------------------

TEST(ConversionTarget, AnExistingTargetIsReplacedWhole) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("s.wav"));
    const audiorig::Pcm pcm8{8000, 8, 1};
    ASSERT_TRUE(audiorig::writeWav(source, pcm8, audiorig::tone(pcm8, 440, 1000)));
    const QString target = dir.filePath(QStringLiteral("t.wav"));
    writeBytes(target, QByteArray(200000, 'x'));  // longer than the new file
    const CodecManager codecs;
    const BigDisk disk;
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    ASSERT_TRUE(ConvertFile(source, target, WaveFormat::pcm(8000, 16, 1), seams));
    audiorig::Pcm f;
    QByteArray pcm;
    ASSERT_TRUE(audiorig::readWav(target, &f, &pcm));
    EXPECT_EQ(f.bits, 16);
    // The 8000 samples of one second take two bytes each in the new width, so the size shows that
    // nothing of the 200000 old bytes is counted as audio.
    EXPECT_EQ(pcm.size(), 16000);
    // The folder may hold nothing but the source and the target, so a working file used on the way
    // must be gone by now.
    EXPECT_EQ(leftovers(dir.path(), {QStringLiteral("s.wav"), QStringLiteral("t.wav")}), QStringList());
}

// The new file is laid out as the recorder lays out a recording of the same audio (the
// header, the pad byte after odd audio, "fact" for a coded format), byte for byte, and gets
// the permissions of any new file.
TEST(ConversionTarget, LaidOutAsTheRecorderWritesAFile) {
    QTemporaryDir dir;
    const audiorig::Pcm pcm8{8000, 8, 1};
    const QString source = dir.filePath(QStringLiteral("s.wav"));
    // 2.5 s and one sample: odd audio in 8-bit PCM.
    QByteArray audio = audiorig::tone(pcm8, 440, 2500);
    // Makes 20001 bytes, an odd count, so the 8-bit PCM target needs the pad byte that RIFF
    // requires after a chunk of odd length.
    audio.append(char(0x90));
    ASSERT_TRUE(audiorig::writeWav(source, pcm8, audio));
    const CodecManager codecs;
    const BigDisk disk;
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    // The three formats are written to the same path in turn, so the second and third pass also
    // replace an existing target.
    for (const WaveFormat &format : {WaveFormat::pcm(8000, 8, 1), recordable(WaveTag::ImaAdpcm, 8000, 1),
                                     recordable(WaveTag::MpegLayer3, 8000, 1, 16)}) {
        const QString target = dir.filePath(QStringLiteral("t.wav"));
        ASSERT_TRUE(ConvertFile(source, target, format, seams)) << format.formatTag;
        QFile converted(target);
        ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
        const std::optional<WaveInfo> info = readWaveInfo(converted);
        ASSERT_TRUE(info);
        // The size the header states (the reader counts a final pad byte as audio).
        ASSERT_TRUE(converted.seek(info->dataOffset - 4));
        // The chunk's size is the 32-bit little-endian number right before its data. Reading it
        // leaves the file at the first audio byte, so the next read takes exactly the stated
        // audio: 20001 bytes for 8-bit PCM, without the pad.
        const QByteArray size = converted.read(4);
        const qint64 stated = qFromLittleEndian<quint32>(size.constData());
        const QByteArray data = converted.read(stated);
        const QString recorded = dir.filePath(QStringLiteral("recorded.wav"));
        {
            // The recorder gets the bytes already encoded, so any difference comes from the layout
            // and not from the codec. It is closed before the file is read back, so that its
            // header is complete.
            TMMWave wave;
            wave.create(recorded, format);
            ASSERT_EQ(wave.write(data), data.size());
            wave.close();
        }
        const QByteArray ours = fileBytes(target);
        const QByteArray theirs = fileBytes(recorded);
        // The form with four iterators stops at the end of the shorter file. If one file is just
        // the beginning of the other, the reported position is the shorter one's length.
        const auto at = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
        EXPECT_TRUE(ours == theirs) << "tag " << format.formatTag << ": " << ours.size() << " and "
                                    << theirs.size() << " bytes, first difference at "
                                    << (at.first - ours.begin());
        // The comparison is with a file created a moment ago by the same process, so the umask in
        // force affects both alike and no fixed mode is needed.
        EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(recorded).permissions()) << format.formatTag;
    }
}

// The free space is read before the first block and, while there is plenty, not again; on a
// disk nearly full it is read before every block.
TEST(ConversionTarget, FreeSpaceIsReadAgainOnlyWhenItCouldRunOut) {
    QTemporaryDir dir;
    const audiorig::Pcm pcm8{8000, 8, 1};
    const QString source = dir.filePath(QStringLiteral("s.wav"));
    ASSERT_TRUE(audiorig::writeWav(source, pcm8, audiorig::tone(pcm8, 440, 10000)));
    const CodecManager codecs;
    ConversionSeams seams;
    seams.codecs = &codecs;
    // The `after` of 0 is never reached, as 1000 answers come first; the number of questions is
    // what counts here.
    const FillingDisk roomy(1000, 0);
    seams.disk = &roomy;
    ASSERT_TRUE(
        ConvertFile(source, dir.filePath(QStringLiteral("t.wav")), WaveFormat::pcm(8000, 16, 1), seams));
    EXPECT_EQ(roomy.asked, 1);
    // 1 MiB free would hold the whole result of about 160000 bytes, yet it does not count as
    // plenty. The 80000 source bytes make 10 blocks of 8000, and the space is read once for each.
    const FillingDisk nearlyFull(1000, 0, 1 << 20);
    seams.disk = &nearlyFull;
    ASSERT_TRUE(
        ConvertFile(source, dir.filePath(QStringLiteral("t.wav")), WaveFormat::pcm(8000, 16, 1), seams));
    EXPECT_EQ(nearlyFull.asked, 10);
}

// ---- Failures: S, an existing T and the folder stay as they were ------------------------------

enum class Outcome { NoWithoutError, NotValid, Unable };

struct Failure {
    const char *label;
    // NoWithoutError means that ConvertFile returns false and throws nothing. The other two stand
    // for an AppError, each with its own fixed message.
    Outcome outcome;
    // Prepares the folder (S is "s.wav", a 3 s 8-bit tone, already there) and the seams;
    // returns the target path. `hold` keeps what the seams point to alive.
    std::function<QString(const QString &dir, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &hold)> setUp;
    bool codecMessage = false;  // the codec's own message is shown first
};
void PrintTo(const Failure &c, std::ostream *os) { *os << c.label; }

QString inDir(const QString &dir, const char *name) { return QDir(dir).filePath(QString::fromLatin1(name)); }

const Failure kFailures[] = {
    {"SourceWithoutAudio", Outcome::NoWithoutError,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         audiorig::writeWav(inDir(d, "s.wav"), audiorig::Pcm{}, {});
         return inDir(d, "t.wav");
     }},
    {"EmptyTarget", Outcome::NoWithoutError,
     [](const QString &, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) { return QString(); }},
    {"NoCodecManager", Outcome::NoWithoutError,
     [](const QString &d, ConversionSeams &s, WaveFormat &, std::shared_ptr<void> &) {
         s.codecs = nullptr;
         return inDir(d, "t.wav");
     }},
    {"SourceMissing", Outcome::Unable,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         QFile::remove(inDir(d, "s.wav"));
         return inDir(d, "t.wav");
     }},
    {"SourceCutInsideItsHeader", Outcome::Unable,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         // 30 bytes end inside the "fmt " chunk, whose fields start at byte 20, so the format
         // cannot be read in full.
         QFile(inDir(d, "s.wav")).resize(30);
         return inDir(d, "t.wav");
     }},
    {"SourceNotAWaveFile", Outcome::Unable,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         writeBytes(inDir(d, "s.wav"), QByteArray(5000, 'a'));
         return inDir(d, "t.wav");
     }},
    {"SourceCodecUnknown", Outcome::NotValid,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         QFile s(inDir(d, "s.wav"));
         s.open(QIODevice::ReadWrite);
         // The format tag follows 12 bytes of RIFF header and 8 of chunk header, at offset 20, low
         // byte first. ReadWrite keeps the rest of the file, so the tag is the one thing wrong
         // with it.
         s.seek(20);
         s.write("\x34\x12", 2);  // format tag 0x1234
         return inDir(d, "t.wav");
     }},
    {"TargetFormatNotRecordable", Outcome::NotValid,
     [](const QString &d, ConversionSeams &, WaveFormat &f, std::shared_ptr<void> &) {
         // 24-bit PCM is accepted as a source, as the AnySource cases show, but is not in the
         // recordable list, so as a target it has to be refused.
         f = WaveFormat::pcm(8000, 24, 1);
         return inDir(d, "t.wav");
     }},
    {"DiskFullAtTheStart", Outcome::Unable,
     [](const QString &d, ConversionSeams &s, WaveFormat &, std::shared_ptr<void> &hold) {
         auto disk = std::make_shared<FillingDisk>(0, 10240 + 100);
         // The seams store a plain pointer, so `hold` has to keep the disk alive after this
         // function returns. shared_ptr<void> still destroys it as a FillingDisk.
         s.disk = disk.get();
         hold = disk;
         return inDir(d, "t.wav");
     }},
    // Room for a block or two at first: the space is read again before the next block,
    // and then there is none.
    {"DiskFillsDuringTheConversion", Outcome::Unable,
     [](const QString &d, ConversionSeams &s, WaveFormat &, std::shared_ptr<void> &hold) {
         // The first reading gives 40000 bytes, enough for the 3 s of IMA ADPCM at about 4 kB per
         // second. So it is the second reading, of 0, that stops the conversion after it has
         // begun.
         auto disk = std::make_shared<FillingDisk>(1, 0, 40000);
         s.disk = disk.get();
         hold = disk;
         return inDir(d, "t.wav");
     }},
    {"DiskSpaceUnreadable", Outcome::Unable,
     [](const QString &d, ConversionSeams &s, WaveFormat &, std::shared_ptr<void> &hold) {
         auto disk = std::make_shared<FillingDisk>(0, -1);
         s.disk = disk.get();
         hold = disk;
         return inDir(d, "t.wav");
     }},
    {"CodecFailsMidStream", Outcome::Unable,
     [](const QString &d, ConversionSeams &s, WaveFormat &, std::shared_ptr<void> &) {
         // Takes the place of the real encoder and fails at the second call, when the conversion
         // is already under way and has something to clean up.
         s.encoderFactory = [](const WaveFormat &) { return std::make_unique<FailingEncoder>(2); };
         return inDir(d, "t.wav");
     },
     true},
    {"TargetFolderMissing", Outcome::Unable,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         return inDir(d, "no such folder/t.wav");
     }},
    {"TargetFolderIsAFile", Outcome::Unable,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         // The parent in the target's path is an ordinary file, so nothing can be created below
         // it.
         writeBytes(inDir(d, "plain"), "x");
         return inDir(d, "plain/t.wav");
     }},
    {"TargetIsAFolder", Outcome::Unable,
     [](const QString &d, ConversionSeams &, WaveFormat &, std::shared_ptr<void> &) {
         // The test has already put a file named t.wav here, which must go before a folder can
         // take the name. The file inside it keeps the folder from being removed or replaced as an
         // empty one.
         QFile::remove(inDir(d, "t.wav"));
         QDir(d).mkdir(QStringLiteral("t.wav"));
         QFile f(inDir(d, "t.wav/inside"));
         f.open(QIODevice::WriteOnly);
         return inDir(d, "t.wav");
     }},
};

class Failures : public testing::TestWithParam<Failure> {};

TEST_P(Failures, LeaveSourceTargetAndFolderAsTheyWere) {
    const Failure &c = GetParam();
    QTemporaryDir dir;
    const audiorig::Pcm pcm8{8000, 8, 1};
    ASSERT_TRUE(audiorig::writeWav(inDir(dir.path(), "s.wav"), pcm8, audiorig::tone(pcm8, 440, 3000)));
    // An existing T, to be kept.
    writeBytes(inDir(dir.path(), "t.wav"), "the previous take");

    const CodecManager codecs;
    const BigDisk disk;
    QStringList codecMessages;
    ConversionSeams seams;
    seams.codecs = &codecs;
    seams.disk = &disk;
    seams.codecError = [&](const QString &m) { codecMessages << m; };
    // The default target format; setUp gets it by reference and may change it, as it may change
    // the seams.
    WaveFormat format = recordable(WaveTag::ImaAdpcm, 8000, 1);
    std::shared_ptr<void> hold;
    // Runs before the snapshots below, because it alters the folder itself. What is compared
    // afterwards is then the work of ConvertFile alone.
    const QString target = c.setUp(dir.path(), seams, format, hold);
    // Folders and hidden names are listed as well. The default order is by name, so the two lists
    // can be compared directly.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QByteArray sourceBefore = fileBytes(inDir(dir.path(), "s.wav"));
    const QByteArray targetBefore = fileBytes(inDir(dir.path(), "t.wav"));

    QString error;
    // Starts as true, so the check for NoWithoutError passes only if ConvertFile really returned
    // false.
    bool converted = true;
    try {
        converted = ConvertFile(inDir(dir.path(), "s.wav"), target, format, seams);
    } catch (const AppError &e) {
        error = e.message();
    }
    switch (c.outcome) {
    case Outcome::NoWithoutError:
        EXPECT_FALSE(converted);
        EXPECT_EQ(error, QString());
        break;
    case Outcome::NotValid: EXPECT_EQ(error, u"This format is not valid for conversion"); break;
    case Outcome::Unable: EXPECT_EQ(error, u"Unable to convert wave file"); break;
    }
    // An exact comparison: a codec failure is reported once, and each other case must end without
    // any message from the codec.
    EXPECT_EQ(codecMessages, c.codecMessage ? QStringList{QStringLiteral("avcodec_send_frame: Invalid argument")}
                                            : QStringList());
    EXPECT_EQ(fileBytes(inDir(dir.path(), "s.wav")), sourceBefore);
    EXPECT_EQ(fileBytes(inDir(dir.path(), "t.wav")), targetBefore);
    // The byte comparisons treat a missing file as empty, so it is this list that shows whether a
    // file appeared, vanished or was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, Failures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<Failure> &i) { return std::string(i.param.label); });

}  // namespace
