// SPDX-License-Identifier: GPL-3.0-or-later
// Capture from the rig's microphone through the real sound server.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "platform/AppError.h"
#include "devices/PulseCaptureDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace audiorig;

class CaptureDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!rigAvailable())
            GTEST_SKIP() << "needs the private sound server (AUDIO test)";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_F(CaptureDeviceTest, UsesTheServersDefaultInputNotTheFirstListed) {
    PulseCaptureDevice device;
    device.open(PcmFormat{8000, 8, 1});
    EXPECT_EQ(device.sourceName(), QStringLiteral("sentrel_input"));
    device.close();
}

TEST_F(CaptureDeviceTest, ToneSpokenIntoTheMicrophoneIsCaptured) {
    const Pcm fmt{8000, 8, 1};
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(writeWav(wav, Pcm{8000, 16, 1}, tone(Pcm{8000, 16, 1}, 1000, 1000, 0.5)));

    PulseCaptureDevice device;
    QByteArray captured;
    int chunks = 0;
    QString error;
    device.setDataHandler([&](const QByteArray &b) {
        captured.append(b);
        ++chunks;
    });
    device.setErrorHandler([&](const QString &m) { error = m; });
    device.open(PcmFormat{fmt.sampleRate, fmt.bits, fmt.channels});
    EXPECT_TRUE(device.isOpen());

    QElapsedTimer sinceStart;
    sinceStart.start();
    device.start();
    ASSERT_TRUE(runEventsUntil([&] { return !captured.isEmpty(); }, 5000)) << "no data within 5 s";
    const qint64 latencyMs = sinceStart.elapsed();
    std::printf("capture latency (start to first data): %lld ms\n", static_cast<long long>(latencyMs));
    RecordProperty("first_data_ms", static_cast<int>(latencyMs));

    runEventsFor(300);
    const qsizetype silenceEnd = captured.size();
    auto speaker = speakAsync(wav);
    ASSERT_TRUE(speaker);
    ASSERT_TRUE(runEventsUntil([&] { return speaker->state() == QProcess::NotRunning; }, 10000));
    runEventsFor(400);
    device.stop();
    const qsizetype total = captured.size();
    runEventsFor(100);
    EXPECT_EQ(captured.size(), total) << "data after stop";
    device.close();
    EXPECT_FALSE(device.isOpen());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(chunks, 5) << "data comes in small pieces, not in one lump";

    const std::vector<double> before = samples(fmt, captured.left(silenceEnd));
    EXPECT_LT(rms(before), 0.02) << "the microphone is silent before the tone";

    // The loudest half second holds the tone at 1 kHz and nothing much at 1.5 kHz.
    const std::vector<double> all = samples(fmt, captured);
    const size_t win = 4000;
    double best = 0, other = 0;
    size_t bestAt = 0;
    for (size_t at = 0; at + win <= all.size(); at += 400) {
        const std::vector<double> w(all.begin() + long(at), all.begin() + long(at + win));
        const double level = toneLevel(w, fmt.sampleRate, 1000);
        if (level > best) {
            best = level;
            bestAt = at;
            other = toneLevel(w, fmt.sampleRate, 1500);
        }
    }
    EXPECT_GT(best, 0.3) << "1 kHz tone at half scale not found";
    EXPECT_LT(other, 0.05);
    // Zero crossings of a 1 kHz tone: 2000 a second, 1000 in half a second.
    int crossings = 0;
    for (size_t i = bestAt + 1; i < bestAt + win; ++i)
        if ((all[i - 1] < 0) != (all[i] < 0))
            ++crossings;
    EXPECT_NEAR(crossings, 1000, 30);
}

TEST_F(CaptureDeviceTest, SixteenBitStereoAtAnotherRate) {
    PulseCaptureDevice device;
    QByteArray captured;
    device.setDataHandler([&](const QByteArray &b) { captured.append(b); });
    device.open(PcmFormat{22050, 16, 2});
    device.start();
    runEventsFor(500);
    device.stop();
    device.close();
    // About half a second at 88200 bytes a second, in whole frames.
    EXPECT_GT(captured.size(), 88200 / 4);
    EXPECT_EQ(captured.size() % 4, 0);
}

// Asked for whole buffers, the device wakes its handler once per buffer whatever pieces the
// server sends, and the last of the sound still comes with stop.
TEST_F(CaptureDeviceTest, AskedForWholeBuffersItHandsOverOneBufferAtATime) {
    constexpr int kBuffer = 2004;  // 250.5 ms at 8 kHz, 8 bits, mono
    PulseCaptureDevice device;
    QList<qsizetype> pieces;
    device.setDataHandler([&](const QByteArray &b) { pieces << b.size(); });
    device.setDeliveryBytes(kBuffer);
    device.open(PcmFormat{8000, 8, 1});
    QElapsedTimer running;
    running.start();
    device.start();
    ASSERT_TRUE(runEventsUntil([&] { return pieces.size() >= 5; }, 30000)) << "no sound came";
    const qsizetype beforeStop = pieces.size();
    device.stop();
    const double seconds = running.elapsed() / 1000.0;
    device.close();
    for (qsizetype i = 0; i < beforeStop; ++i)
        EXPECT_GE(pieces[i], kBuffer) << "piece " << i;
    qsizetype total = 0;
    for (qsizetype n : pieces)
        total += n;
    // The stop hands on what had come in: never more than real time brought.
    EXPECT_GE(total, beforeStop * kBuffer);
    EXPECT_LE(total, qsizetype((seconds + 0.1) * 8000));
}

TEST_F(CaptureDeviceTest, OpenStartStopCloseMayBeRepeated) {
    PulseCaptureDevice device;
    int got = 0;
    device.setDataHandler([&](const QByteArray &b) { got += int(b.size()); });
    for (int i = 0; i < 3; ++i) {
        device.open(PcmFormat{8000, 8, 1});
        device.start();
        device.start();
        EXPECT_TRUE(runEventsUntil([&] { return got > 0; }, 5000)) << "round " << i;
        device.stop();
        device.stop();
        device.close();
        device.close();
        got = 0;
    }
}

TEST_F(CaptureDeviceTest, StartBeforeOpenIsAnError) {
    PulseCaptureDevice device;
    EXPECT_THROW(device.start(), AppError);
}

// The server may stop feeding a stream without ending it (here the input is suspended): an
// input that delivers nothing for about two seconds is a lost device all the same.
TEST_F(CaptureDeviceTest, AnInputThatStopsDeliveringIsLostAfterAboutTwoSeconds) {
    PulseCaptureDevice device;
    qint64 got = 0;
    QString error;
    device.setDataHandler([&](const QByteArray &b) { got += b.size(); });
    device.setErrorHandler([&](const QString &m) { error = m; });
    device.open(PcmFormat{8000, 8, 1});
    device.start();
    ASSERT_TRUE(runEventsUntil([&] { return got > 0; }, 5000));
    auto pactl = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("pactl"), args);
        return p.waitForFinished(5000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(pactl({QStringLiteral("suspend-source"), QStringLiteral("sentrel_input"), QStringLiteral("1")}));
    QElapsedTimer t;
    t.start();
    const bool noticed = runEventsUntil([&] { return !error.isEmpty(); }, 6000);
    const qint64 ms = t.elapsed();
    pactl({QStringLiteral("suspend-source"), QStringLiteral("sentrel_input"), QStringLiteral("0")});
    ASSERT_TRUE(noticed) << "an input without sound went unnoticed";
    std::printf("an input without sound was noticed after %lld ms\n", static_cast<long long>(ms));
    EXPECT_GE(ms, PulseCaptureDevice::kSilentLimitMs - 500);
    EXPECT_EQ(error, u"The sound device stopped working or was removed.");
    const qint64 total = got;
    runEventsFor(300);
    EXPECT_EQ(got, total) << "no data after the loss";
    device.close();
}

// A process that is stopped (SIGSTOP, here for twelve seconds: shorter stops do not show the fault) comes
// back to sound that waited at the server: its own pause is no silence of the input, and nothing is lost.
TEST_F(CaptureDeviceTest, AStoppedProgramTakesUpItsInputAgain) {
    PulseCaptureDevice device;
    qint64 got = 0;
    QString error;
    device.setDataHandler([&](const QByteArray &b) { got += b.size(); });
    device.setErrorHandler([&](const QString &m) { error = m; });
    device.open(PcmFormat{8000, 8, 1});
    device.start();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(runEventsUntil([&] { return got > 0; }, 5000));
    const qint64 pid = QCoreApplication::applicationPid();
    ASSERT_TRUE(QProcess::startDetached(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("sleep 0.5; kill -STOP %1; sleep 12; kill -CONT %1").arg(pid)}));
    // Stopped somewhere in here; then the backlog comes and the input goes on.
    runEventsFor(16000);
    const qint64 ms = t.elapsed();
    std::printf("after a stop of 12 s: %lld ms of sound in %lld ms\n", static_cast<long long>(got / 8),
                static_cast<long long>(ms));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GT(got, (ms - 1000) * 8) << "sound kept by the server while stopped was not taken";
    device.close();
}

// The input in use is removed while another remains: the server moves the stream there, the
// capture goes on and the device says so.
TEST_F(CaptureDeviceTest, RemovingTheInputInUseMovesTheCaptureAndSaysSo) {
    PulseCaptureDevice device;
    qint64 got = 0;
    QString error;
    QStringList notices;
    device.setDataHandler([&](const QByteArray &b) { got += b.size(); });
    device.setErrorHandler([&](const QString &m) { error = m; });
    device.setNoticeHandler([&](const QString &m) { notices.append(m); });
    device.open(PcmFormat{8000, 8, 1});
    ASSERT_EQ(device.sourceName(), u"sentrel_input");
    device.start();
    ASSERT_TRUE(runEventsUntil([&] { return got > 0; }, 5000));
    QProcess list;
    list.start(QStringLiteral("pactl"),
               {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    ASSERT_TRUE(list.waitForFinished(5000));
    QString module;
    for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n'))
        if (line.contains(u"source_name=sentrel_input"))
            module = line.section(u'\t', 0, 0);
    ASSERT_FALSE(module.isEmpty());
    QProcess unload;
    unload.start(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    ASSERT_TRUE(unload.waitForFinished(5000) && unload.exitCode() == 0);
    const bool told = runEventsUntil([&] { return !notices.isEmpty() || !error.isEmpty(); }, 5000);
    const qint64 before = got;
    runEventsFor(1500);
    const qint64 after = got;
    device.close();
    ASSERT_TRUE(startServer());  // the rig as it was
    ASSERT_TRUE(told);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(notices.size(), 1);
    std::printf("%s\n", qPrintable(notices[0]));
    EXPECT_TRUE(
        notices[0].startsWith(u"The input in use (sentrel_input) was removed; the recording goes on from "));
    EXPECT_GT(after, before) << "no sound after the move";
}

}  // namespace
