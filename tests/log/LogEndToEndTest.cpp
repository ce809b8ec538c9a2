// SPDX-License-Identifier: GPL-3.0-or-later
// The activity log of a real recording: spoken transmissions with long pauses, played into the
// test sound server's microphone and recorded by the real window with its real timers. The
// log gets one row per phrase, in order, and each row's offsets frame that phrase in the
// recording.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"
#include "support/LogRows.h"

#include "log/ActivityLog.h"
#include "devices/PulseCaptureDevice.h"
#include "recording/Wave.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <gtest/gtest.h>

namespace {

using namespace audiorig;

constexpr int kRate = 8000;
constexpr double kBufferMs = 250.5;  // one capture buffer at the default format
// The smallest level above the default trigger 10 needs a block peak of 3802 of 32768.
constexpr double kTriggerAmplitude = 3802.0 / 32768.0;
constexpr int kFrame = 400;  // 50 ms: the envelope's resolution

// Samples from the first to the last one above the trigger's amplitude.
std::vector<double> trimmed(std::vector<double> x) {
    auto loud = [](double v) { return std::abs(v) > kTriggerAmplitude; };
    const auto first = std::find_if(x.begin(), x.end(), loud);
    if (first == x.end())
        return {};
    const auto last = std::find_if(x.rbegin(), x.rend(), loud).base();
    return std::vector<double>(first, last);
}

QByteArray toPcm16(const std::vector<double> &x, double peak) {
    double max = 1e-9;
    for (double v : x)
        max = std::max(max, std::abs(v));
    QByteArray out(qsizetype(x.size()) * 2, '\0');
    auto *d = reinterpret_cast<qint16 *>(out.data());
    for (size_t i = 0; i < x.size(); ++i)
        d[i] = qint16(std::lround(x[i] * peak * 32767.0 / max));
    return out;
}

// RMS of every 50 ms frame.
std::vector<double> envelope(const std::vector<double> &x, size_t from, size_t to) {
    std::vector<double> e;
    for (size_t i = from; i + kFrame <= std::min(to, x.size()); i += kFrame)
        e.push_back(rms(std::vector<double>(x.begin() + long(i), x.begin() + long(i + kFrame))));
    return e;
}

// Best Pearson correlation of two envelopes over shifts of up to maxShift frames.
double bestCorrelation(const std::vector<double> &a, const std::vector<double> &b, int maxShift) {
    double best = -1;
    for (int s = -maxShift; s <= maxShift; ++s) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        int n = 0;
        for (int i = 0; i < int(a.size()); ++i) {
            const int j = i + s;
            if (j < 0 || j >= int(b.size()))
                continue;
            sa += a[size_t(i)];
            sb += b[size_t(j)];
            saa += a[size_t(i)] * a[size_t(i)];
            sbb += b[size_t(j)] * b[size_t(j)];
            sab += a[size_t(i)] * b[size_t(j)];
            ++n;
        }
        if (n < 4)
            continue;
        const double cov = sab - sa * sb / n;
        const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
        if (va > 0 && vb > 0)
            best = std::max(best, cov / std::sqrt(va * vb));
    }
    return best;
}

class LogEndToEnd : public WindowTest<> {
protected:
    void SetUp() override {
        if (!rigAvailable())
            GTEST_SKIP() << "needs the private sound server (AUDIO test)";
        f.seams.clock = &clock;
        f.seams.diskSpace = &disk;
        f.seams.captureDevice = &device;
        WindowTest::SetUp();
    }
    QString sourcePath(const QString &name) const {
        QDir(f.dir.path()).mkpath(QStringLiteral("sources"));
        return f.dir.filePath(QStringLiteral("sources/") + name);
    }

    SystemClock clock;
    SystemDiskSpace disk;
    PulseCaptureDevice device;
};

TEST_F(LogEndToEnd, OneRowPerTransmissionFramingItsAudio) {
    // Lengths far apart, so that a row's length also tells which phrase it holds.
    const QStringList texts{QStringLiteral("Copy that."),
                            QStringLiteral("Unit four respond to the north gate and stand by for traffic."),
                            QStringLiteral("Engine seven is on scene.")};
    const Pcm source{kRate, 16, 1};
    std::vector<std::vector<double>> phrases;
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> hiss(-0.2, 0.2);
    QByteArray programme = silence(source, 1000);
    for (int i = 0; i < texts.size(); ++i) {
        const QString path = sourcePath(QStringLiteral("phrase%1.wav").arg(i));
        Pcm got;
        QByteArray pcm;
        if (!speechWav(path, texts[i], source) || !readWav(path, &got, &pcm))
            GTEST_SKIP() << "espeak-ng or sox missing";
        // A transmission as a scanner passes it on: the voice over the channel's hiss, which
        // holds the level above the trigger between words until the carrier drops.
        std::vector<double> x = trimmed(samples(source, pcm));
        double peak = 1e-9;
        for (double v : x)
            peak = std::max(peak, std::abs(v));
        for (double &v : x)
            v = v * 0.7 / peak + hiss(noise);
        const QByteArray phrase = toPcm16(x, 0.9);
        phrases.push_back(samples(source, phrase));
        programme += phrase + silence(source, 3000);
    }
    const QString programmePath = sourcePath(QStringLiteral("programme.wav"));
    ASSERT_TRUE(writeWav(programmePath, source, programme));

    w->StampTxt->setText(QStringLiteral("Evening watch"));
    w->StampBtn->click();
    w->ReadyBtn->click();
    ASSERT_TRUE(w->StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
    const QString wavPath = w->EditRecFilename;
    const QString logPath = QDir(f.dir.path()).absoluteFilePath(w->Logfilename);
    runEventsUntil([] { return false; }, 500);
    std::unique_ptr<QProcess> speaker = speakAsync(programmePath);
    ASSERT_TRUE(speaker);
    ASSERT_TRUE(runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 60000));
    // The last phrase's row is complete once the detector has seen the quiet.
    runEventsUntil([&] { return w->StartTime1->isActive(); }, 3000);
    runEventsUntil([] { return false; }, 500);
    // The window shows the log and has selected the last phrase's row.
    EXPECT_EQ(w->LogWin->count(), texts.size() + 1);
    EXPECT_EQ(w->LogWin->currentRow(), texts.size());
    w->StopBtn->click();
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();

    QFile logFile(logPath);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly)) << logPath.toStdString();
    const QByteArray bytes = logFile.readAll();
    ASSERT_TRUE(bytes.startsWith(QByteArray(kLogHeader) + "\r\n\r\n")) << bytes.toStdString();
    ASSERT_TRUE(bytes.endsWith("\r\n")) << bytes.toStdString();
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    lines = lines.mid(2, lines.size() - 3);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), u"Activity: Evening watch");
    ASSERT_EQ(lines.size(), texts.size()) << bytes.toStdString();

    TMMWave wave;
    wave.setFileName(wavPath);
    ASSERT_TRUE(wave.isValid());
    const std::vector<double> recorded = samples(Pcm{kRate, 8, 1}, wave.readData(0, wave.dataSize()));
    const double recordedMs = recorded.size() * 1000.0 / kRate;

    qint64 previousFinish = 0;
    for (int i = 0; i < lines.size(); ++i) {
        LogRow row;
        ASSERT_TRUE(parseRow(lines[i], &row)) << lines[i].toStdString();
        const qint64 start = parseMs(row.start), finish = parseMs(row.finish);
        EXPECT_EQ(parseMs(row.duration), finish - start);
        ASSERT_GE(start, previousFinish);
        ASSERT_LE(finish, qint64(std::ceil(recordedMs)));
        // Where the phrase's sound begins in the file: the first loud sample after the
        // previous row.
        const size_t from = size_t(previousFinish * kRate / 1000);
        const auto firstLoud = std::find_if(recorded.begin() + long(from), recorded.end(),
                                            [](double v) { return std::abs(v) > kTriggerAmplitude; });
        ASSERT_NE(firstLoud, recorded.end());
        const double phraseStartMs = double(firstLoud - recorded.begin()) * 1000.0 / kRate;
        const double phraseMs = phrases[size_t(i)].size() * 1000.0 / kRate;
        std::printf("row %d: start %lld finish %lld; phrase at %.0f ms, %.0f ms long\n", i,
                    static_cast<long long>(start), static_cast<long long>(finish), phraseStartMs, phraseMs);
        EXPECT_NEAR(double(start), phraseStartMs, kBufferMs) << lines[i].toStdString();
        // The row spans the phrase: the buffer it began in is left out, and a buffer or two
        // of its fading end is kept.
        EXPECT_NEAR(double(finish - start), phraseMs, 3 * kBufferMs) << lines[i].toStdString();
        // And it is that phrase: the loudness of the row's audio follows the phrase's.
        const std::vector<double> got =
            envelope(recorded, size_t(start * kRate / 1000), size_t(finish * kRate / 1000));
        const std::vector<double> want = envelope(phrases[size_t(i)], 0, phrases[size_t(i)].size());
        const double corr = bestCorrelation(want, got, int(kBufferMs * 2 / 50));
        std::printf("row %d: envelope correlation %.2f\n", i, corr);
        EXPECT_GT(corr, 0.6) << lines[i].toStdString();
        previousFinish = finish;
    }
}

}  // namespace
