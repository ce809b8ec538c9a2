// SPDX-License-Identifier: GPL-3.0-or-later
// With no sound server the audio stand-ins report errors; nothing crashes or hangs.
#include "platform/AppError.h"
#include "devices/PulseMixer.h"
#include "devices/PulseServerInfo.h"
#include "devices/PulseCaptureDevice.h"
#include "devices/PulsePlaybackDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>

namespace {

class NoServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Before anything connects to the sound server.
        ASSERT_TRUE(dir.isValid());
        qputenv("PULSE_SERVER", ("unix:" + dir.filePath("no-such-socket")).toUtf8());
    }
    QTemporaryDir dir;
};

TEST_F(NoServerTest, ServerQueryGivesNothingAtOnce) {
    // A timeout far longer than any delay a busy machine causes: a query that waited for it
    // is told apart from one that failed at once whatever the load.
    constexpr int kTimeoutMs = 60000;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(queryPulseDefaults(kTimeoutMs).has_value());
    EXPECT_LT(t.elapsed(), kTimeoutMs / 2) << "a missing socket fails without waiting for the timeout";
}

TEST_F(NoServerTest, CaptureOpenIsAnErrorWithAClearText) {
    PulseCaptureDevice device;
    try {
        device.open(PcmFormat{8000, 8, 1});
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains("No recording device")) << e.message().toStdString();
    }
    EXPECT_FALSE(device.isOpen());
    EXPECT_THROW(device.start(), AppError);
    device.stop();
    device.close();
}

TEST_F(NoServerTest, PlaybackOpenIsAnErrorWithAClearText) {
    PulsePlaybackDevice device;
    try {
        device.open(PcmFormat{8000, 16, 2});
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains("No sound output")) << e.message().toStdString();
    }
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.playedUs(), 0);
    device.stop();
    device.close();
}

TEST_F(NoServerTest, MixerReadsZeroIgnoresWritesAndNeverWaits) {
    {
        PulseMixer mixer(50);
        EXPECT_EQ(mixer.deviceCount(MixerKind::WaveOut), 1) << "the server's default output, when there is one";
        EXPECT_EQ(mixer.deviceCount(MixerKind::Auxiliary), 0);
        EXPECT_EQ(mixer.deviceCount(MixerKind::MidiOut), 0);
        EXPECT_TRUE(mixer.hasVolumeControl(MixerKind::WaveOut, 0));
        for (int i = 0; i < 40; ++i) {  // ~0.4 s: several tries to connect
            QCoreApplication::processEvents();
            QThread::msleep(10);
            mixer.setVolumeWord(MixerKind::WaveOut, 0, 0x80008000u);
            EXPECT_EQ(mixer.volumeWord(MixerKind::WaveOut, 0), 0u);
        }
        EXPECT_FALSE(mixer.isConnected());
    }  // nor does taking it down wait for the missing server
}

// Every channel word written to the server reads back unchanged; louder than full is full.
TEST(PulseMixerWords, ChannelWordsMapToServerVolumesAndBack) {
    for (const auto &[word, server] : {std::pair{0u, 0u}, std::pair{256u, 256u}, std::pair{32512u, 32512u},
                                       std::pair{32768u, 32768u}, std::pair{65280u, 65280u},
                                       std::pair{65534u, 65534u}, std::pair{65535u, 65536u}}) {
        EXPECT_EQ(ServerVolumeFromChannelWord(quint16(word)), server) << word;
        EXPECT_EQ(ChannelWordFromServerVolume(server), word) << server;
    }
    EXPECT_EQ(ChannelWordFromServerVolume(65536u * 2), 65535u);
}

}  // namespace
