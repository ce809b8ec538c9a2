// SPDX-License-Identifier: GPL-3.0-or-later
// The audio input over the real capture device and the rig's sound server.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "platform/AppError.h"
#include "devices/PulseCaptureDevice.h"
#include "recording/WaveIn.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using namespace audiorig;

bool rig(const QString &command) {
    QProcess p;
    p.start(qEnvironmentVariable("SENTREL_SOURCE_DIR") + QStringLiteral("/tests/rig/pulse-rig.sh"),
            {command, qEnvironmentVariable("SENTREL_AUDIO_RIG")});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class WaveInAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!rigAvailable())
            GTEST_SKIP() << "needs the private sound server (AUDIO test)";
        ASSERT_TRUE(dir.isValid());
        in.OnBufferReady = [this](const QByteArray &b) {
            if (buffers.isEmpty())
                firstBufferMs = sinceStart.elapsed();
            buffers << b;
        };
        in.OnStop = [this] { ++stops; };
    }

    QTemporaryDir dir;
    PulseCaptureDevice device;
    TMMWaveIn in{device};
    QList<QByteArray> buffers;
    QElapsedTimer sinceStart;
    qint64 firstBufferMs = -1;
    int stops = 0;
};

TEST_F(WaveInAudioTest, SpeechIntoTheMicrophoneArrivesInWholeBuffers) {
    const QString speech = dir.filePath("speech.wav");
    if (!speechWav(speech, QStringLiteral("Unit four, respond to the north gate."), Pcm{8000, 16, 1}))
        GTEST_SKIP() << "espeak-ng or sox missing";

    sinceStart.start();
    in.Start();
    ASSERT_TRUE(runEventsUntil([&] { return !buffers.isEmpty(); }, 5000));
    // One buffer is 250.5 ms of sound at the default format.
    std::printf("first 2004-byte buffer %lld ms after Start (250.5 ms of sound)\n",
                static_cast<long long>(firstBufferMs));
    RecordProperty("first_buffer_ms", static_cast<int>(firstBufferMs));

    ASSERT_TRUE(speak(speech));
    const qint64 heardUntil = in.Position();
    ASSERT_TRUE(runEventsUntil([&] { return in.Position() > heardUntil + 300; }, 3000));
    in.Close();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(in.Opened());
    EXPECT_EQ(in.DroppedBuffers(), 0);

    QByteArray all;
    for (int i = 0; i < buffers.size(); ++i) {
        if (i + 1 < buffers.size()) {
            EXPECT_EQ(buffers[i].size(), 2004) << "buffer " << i;
        }
        all += buffers[i];
    }
    const std::vector<double> x = samples(Pcm{8000, 8, 1}, all);
    EXPECT_LT(rms(std::vector<double>(x.begin(), x.begin() + 800)), 0.02) << "silence before the speech";
    EXPECT_GT(firstAbove(x, 0.1), 0) << "the speech was not captured";
}

// The position is the sound captured so far, on the sound's own clock: the buffers handed on,
// never more than real time has brought.
TEST_F(WaveInAudioTest, PositionCountsTheCapturedSound) {
    in.SetSampleRate(16000);
    in.SetBitLength(16);
    QElapsedTimer clock;
    clock.start();
    in.Start();
    ASSERT_TRUE(runEventsUntil([&] { return in.Position() >= 1500; }, 30000)) << "the position does not move";
    const qint64 position = in.Position();
    const qint64 wall = clock.elapsed();
    qint64 handedOn = 0;
    for (const QByteArray &b : buffers)
        handedOn += b.size();
    std::printf("position %lld ms after %lld ms of wall time\n", static_cast<long long>(position),
                static_cast<long long>(wall));
    EXPECT_LE(position, wall + 50) << "more sound than time has passed";
    EXPECT_GE(position, handedOn * 1000 / (16000 * 2)) << "the buffers handed on are part of it";
    in.Close();
}

// The input asks the server only for formats it takes: a rate beyond the input's range is
// brought into it, and a format the server refuses is an open error of the device.
TEST_F(WaveInAudioTest, RatesBeyondTheRangeAreBroughtIntoItAndARefusedFormatIsAnOpenError) {
    in.SetBitLength(8);
    in.SetMode(WaveInMode::Stereo);
    in.SetSampleRate(1000000);
    EXPECT_EQ(in.SampleRate(), TMMWaveIn::kMaxSampleRate);
    in.Start();
    EXPECT_TRUE(in.Opened());
    in.Close();

    PulseCaptureDevice refusing;
    try {
        refusing.open(PcmFormat{1000000, 8, 2});
        FAIL() << "the device asked the server for 1 MHz";
    } catch (const AppError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(refusing.isOpen());
    }
}

// Losing the input while recording ends the run through Stop: what came in before is handed
// on and the stop notification lets the window finish its file. (A removed source alone is
// no loss: the server moves the stream to another input.) Here the sound server goes away.
TEST_F(WaveInAudioTest, InputLostDuringCaptureStopsTheRun) {
    QString error;
    in.OnError = [&](const QString &m) { error = m; };
    in.Start();
    ASSERT_TRUE(runEventsUntil([&] { return buffers.size() >= 2; }, 5000));
    const qint64 positionBefore = in.Position();

    ASSERT_TRUE(rig("stop"));
    const bool stopped = runEventsUntil([&] { return stops > 0; }, 5000);
    // Put the rig back for the tests that follow.
    EXPECT_TRUE(rig("start")) << "the sound server did not come back";

    ASSERT_TRUE(stopped) << "no stop after the input went away";
    EXPECT_FALSE(in.Started());
    EXPECT_FALSE(error.isEmpty());
    std::printf("input lost: stop after %lld ms of capture, error \"%s\"\n",
                static_cast<long long>(positionBefore), qPrintable(error));
    qint64 bytes = 0;
    for (const QByteArray &b : buffers)
        bytes += b.size();
    EXPECT_GE(bytes * 1000 / 8000, positionBefore - 1) << "sound captured before the loss was lost";
    in.Close();
}

}  // namespace
