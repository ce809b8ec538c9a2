// SPDX-License-Identifier: GPL-3.0-or-later
// Pre-roll in every recordable format, through the window: a tone that starts in the middle
// of a buffer, twice, after silence. The file holds each tone's start with the silence before
// it, the log rows start in that silence, and what was written ahead of a burst is whole
// blocks (ADPCM, GSM) or whole frames (MPEG Layer-3), so the file reads to its end.
#include "SweepSignal.h"
#include "support/ListedFormats.h"
#include "support/FormFixture.h"

#include "formats/CodecManager.h"
#include "log/LogCalls.h"
#include "log/LogReading.h"
#include "recording/Wave.h"
#include "recording/WaveIn.h"

#include <QDir>
#include <QProcess>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct FormatCase {
    const char *label;
    uint16_t tag;
    uint32_t rate;
    uint16_t channels;
    uint16_t pcmBits;  // PCM only
    uint32_t kbps;     // MPEG Layer-3 only
};
void PrintTo(const FormatCase &c, std::ostream *os) {
    *os << c.label;
}

WaveFormat formatOf(const FormatCase &c) { return listedFormat(c.label, c.tag, c.rate, c.channels, c.pcmBits, c.kbps); }

// The length of the MPEG audio Layer-3 frame whose header starts at `at`; 0 when no valid
// header is there.
qsizetype mp3FrameLength(const QByteArray &d, qsizetype at) {
    if (at + 4 > d.size())
        return 0;
    const auto b = [&](qsizetype i) { return uint8_t(d[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0 || ((b(1) >> 1) & 3) != 1)
        return 0;
    const int version = (b(1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    if (version == 1)
        return 0;
    static const int kMpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kMpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static const int kRates[3][3] = {{11025, 12000, 8000}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int kbps = (version == 3 ? kMpeg1 : kMpeg2)[b(2) >> 4];
    const int rateIndex = (b(2) >> 2) & 3;
    if (kbps == 0 || rateIndex == 3)
        return 0;
    const int rate = kRates[version == 3 ? 2 : version == 2 ? 1 : 0][rateIndex];
    const int padding = (b(2) >> 1) & 1;
    return (version == 3 ? 144 : 72) * kbps * 1000 / rate + padding;
}

QString decode(const QString &file, QByteArray *out) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-f"),
             QStringLiteral("s16le"), QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("did not finish");
    *out = p.readAllStandardOutput();
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

// Interleaved samples in [-1, 1]: silence, a 1 kHz tone from 2.37 s to 4.37 s, silence, the
// tone again from 7.61 s to 9.61 s, silence to 12 s.
QVector<double> twoTones(int rate, int channels) {
    const double pi = 3.14159265358979323846;
    const int frames = rate * 12;
    QVector<double> out(qsizetype(frames) * channels, 0.0);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        if ((t >= 2.37 && t < 4.37) || (t >= 7.61 && t < 9.61))
            for (int c = 0; c < channels; ++c)
                out[qsizetype(i) * channels + c] = 0.5 * std::sin(2 * pi * 1000 * t);
    }
    return out;
}

double rms(const QVector<double> &x, qsizetype from, qsizetype count) {
    double sum = 0;
    qsizetype n = 0;
    for (qsizetype i = from; i < from + count && i < x.size(); ++i, ++n)
        sum += x[i] * x[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Two seconds of pre-roll: more than the longest buffer of any format (GSM at 8000 Hz, 1.2 s),
// so that each tone's start is kept wherever in its buffer the gate measured it.
constexpr qint64 kPreRollMs = 2000;

class PreRollEveryFormat : public WindowTest<::testing::TestWithParam<FormatCase>> {
protected:
    void SetUp() override {
        f.writeSettings(
            QStringLiteral("[Software\\Sentrel]\nTrigger=10\nDelay=1\nLogging=1\nSample Rate=8000\n"
                           "Bit Rate=b8Bit\nROS=0\nFOH=0\nPreRoll=1\nPreRoll Length=%1\n")
                .arg(kPreRollMs));
        WindowTest::SetUp();
    }

    // The window's timers, ticking once per piece of captured sound.
    void tick() {
        w->PosTimerTimer(w->PosTimer);
        w->Timer4Timer(w->Timer4);
        if (w->DetectSignal->isActive())
            w->DetectSignalTimer(w->DetectSignal);
        if (w->StartTime1->isActive())
            w->StartTime1Timer(w->StartTime1);
        if (w->EndTime1->isActive())
            w->EndTime1Timer(w->EndTime1);
    }
};

TEST_P(PreRollEveryFormat, FileHoldsEachTonesStartAndTheRowsStartBeforeIt) {
    const FormatCase &c = GetParam();
    const WaveFormat format = formatOf(c);
    const QString base = QDir(f.dir.path()).absoluteFilePath(QStringLiteral("rec"));
    newRecordingIn(format, QStringLiteral("rec"));
    ASSERT_EQ(w->WaveIn1->PreRollMs(), kPreRollMs);
    w->ReadyBtn->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();

    const PcmFormat capture = f.capture.format;
    const QByteArray pcm =
        sweep::toPcm(twoTones(capture.sampleRate, capture.channels), capture.bitsPerSample);
    const qsizetype piece =
        qsizetype(capture.sampleRate / 50) * capture.channels * (capture.bitsPerSample / 8);
    for (qsizetype at = 0; at < pcm.size(); at += piece) {
        f.clock.advanceMs(20);
        f.capture.deliver(pcm.mid(at, piece));
        tick();
    }
    w->StopBtn->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    const QString file = base + QStringLiteral(".wav");

    // Whole blocks or whole frames from the first byte to the last.
    TMMWave wave;
    wave.setFileName(file);
    ASSERT_TRUE(wave.isValid());
    const QByteArray data = wave.readData(0, wave.dataSize());
    ASSERT_GT(data.size(), 0);
    if (c.tag == WaveTag::MpegLayer3) {
        qsizetype at = 0;
        while (at < data.size()) {
            const qsizetype length = mp3FrameLength(data, at);
            ASSERT_GT(length, 0) << "no frame at byte " << at;
            at += length;
        }
        EXPECT_EQ(at, data.size()) << "the last frame is whole";
    } else {
        EXPECT_EQ(data.size() % format.blockAlign, 0);
    }

    QByteArray decoded;
    ASSERT_EQ(decode(file, &decoded), QString());
    const QVector<double> out = sweep::fromS16(decoded);
    const QVector<LogCall> calls =
        CallsOfLog(LogWindowItems(QDir(f.dir.path()).absoluteFilePath(w->Logfilename)));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].startMs, 0);
    EXPECT_GE(calls[1].startMs, calls[0].finishMs);
    // The pre-roll and the buffer it goes ahead of, and the codec's delay.
    const qint64 bufferMs =
        qint64(w->WaveIn1->BufferSize()) * 1000 / std::max<qint64>(1, format.avgBytesPerSec);
    const qint64 maxLeadMs = kPreRollMs + bufferMs + 150;
    const qsizetype perMs = qsizetype(c.rate) * c.channels / 1000;
    for (const LogCall &call : calls) {
        const qsizetype start = qsizetype(call.startMs) * qsizetype(c.rate) / 1000 * c.channels;
        EXPECT_LT(rms(out, start, perMs * 20), 0.02)
            << "the row starts in the silence before the tone, at " << call.startMs << " ms";
        qsizetype onset = start;
        while (onset < out.size() && std::abs(out[onset]) < 0.1)
            ++onset;
        ASSERT_LT(onset, out.size());
        const qint64 leadMs = (onset - start) / perMs;
        EXPECT_GT(leadMs, 20) << "row at " << call.startMs << " ms";
        EXPECT_LT(leadMs, maxLeadMs) << "row at " << call.startMs << " ms";
        EXPECT_GT(rms(out, onset, perMs * 200), 0.25) << "the tone follows";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PreRollEveryFormat,
                         ::testing::Values(FormatCase{"Pcm8", WaveTag::Pcm, 8000, 1, 8, 0},
                                           FormatCase{"Pcm16Stereo", WaveTag::Pcm, 8000, 2, 16, 0},
                                           FormatCase{"ALaw", WaveTag::ALaw, 8000, 1, 0, 0},
                                           FormatCase{"MuLaw", WaveTag::MuLaw, 8000, 1, 0, 0},
                                           FormatCase{"ImaAdpcm", WaveTag::ImaAdpcm, 8000, 1, 0, 0},
                                           FormatCase{"ImaAdpcmStereo44k", WaveTag::ImaAdpcm, 44100, 2, 0, 0},
                                           FormatCase{"MsAdpcm", WaveTag::MsAdpcm, 8000, 1, 0, 0},
                                           FormatCase{"Gsm610", WaveTag::Gsm610, 8000, 1, 0, 0},
                                           FormatCase{"Mp3", WaveTag::MpegLayer3, 8000, 1, 0, 32},
                                           FormatCase{"Mp3Stereo44k", WaveTag::MpegLayer3, 44100, 2, 0, 128}),
                         [](const ::testing::TestParamInfo<FormatCase> &i) {
                             return std::string(i.param.label);
                         });

}  // namespace
