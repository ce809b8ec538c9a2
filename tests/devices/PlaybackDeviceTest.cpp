// SPDX-License-Identifier: GPL-3.0-or-later
// Playback on the rig's output through the real sound server, heard on the output's monitor.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "platform/AppError.h"
#include "devices/PulsePlaybackDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace audiorig;

// Serves a byte array to the device.
PlaybackDevice::Source serve(const QByteArray &bytes, qsizetype *served) {
    *served = 0;
    return [bytes, served](char *data, qint64 max) -> qint64 {
        const qint64 n = qMin<qint64>(max, bytes.size() - *served);
        std::memcpy(data, bytes.constData() + *served, size_t(n));
        *served += n;
        return n;
    };
}

// True once the listener's file holds sound: it is recording.
bool hearing(const QString &wavPath) {
    return runEventsUntil([&] { return QFileInfo(wavPath).size() > 44 + 800; }, 10000, 5);
}

class PlaybackDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!rigAvailable())
            GTEST_SKIP() << "needs the private sound server (AUDIO test)";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_F(PlaybackDeviceTest, UsesTheServersDefaultOutput) {
    PulsePlaybackDevice device;
    device.open(PcmFormat{8000, 8, 1});
    EXPECT_EQ(device.sinkName(), QStringLiteral("sentrel_out"));
}

// What the monitor heard of a sound followed by a marker of another pitch that is started
// at the drained notification: the sound must be heard whole, and all of it before the
// marker.
struct DrainOrder {
    long toneStart = -1;      // first sample of the sound, -1 when nothing was heard
    double toneLevel = 0;     // of the sound's pitch over the sound's length from its start
    double markerInTone = 0;  // of the marker's pitch over that same stretch
    double markerAfter = 0;   // of the marker's pitch after it
};

constexpr double kToneHz = 1000;
constexpr double kMarkerHz = 2500;
constexpr int kMarkerMs = 200;

// Plays pcm (kToneHz) on one device; at its drained notification another device plays the
// marker; the monitor is listened to until the marker has drained too.
DrainOrder playWithMarker(const QString &heardWav, const Pcm &fmt, const QByteArray &pcm, int toneMs,
                          qint64 *playedAtDrain = nullptr, qsizetype *servedOut = nullptr) {
    DrainOrder out;
    Listener listener;
    EXPECT_TRUE(listener.start(heardWav, fmt));
    EXPECT_TRUE(hearing(heardWav)) << "the listener records nothing";

    const PcmFormat pf{fmt.sampleRate, fmt.bits, fmt.channels};
    PulsePlaybackDevice device;
    PulsePlaybackDevice marker;
    const QByteArray markerPcm = tone(fmt, kMarkerHz, kMarkerMs, 0.5);
    qsizetype markerServed = 0;
    bool drained = false;
    bool markerDrained = false;
    QString error;
    marker.setDrainedHandler([&] { markerDrained = true; });
    device.setDrainedHandler([&] {
        drained = true;
        if (playedAtDrain)
            *playedAtDrain = device.playedUs();
        marker.start(serve(markerPcm, &markerServed));
    });
    device.setErrorHandler([&](const QString &m) { error = m; });
    marker.open(pf);
    device.open(pf);
    qsizetype served = 0;
    device.start(serve(pcm, &served));
    EXPECT_TRUE(runEventsUntil([&] { return drained; }, 10000)) << "no drained notification";
    EXPECT_TRUE(runEventsUntil([&] { return markerDrained; }, 10000)) << "the marker did not drain";
    listener.stop();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(served, pcm.size());
    if (servedOut)
        *servedOut = served;

    Pcm got;
    QByteArray heard;
    if (!readWav(heardWav, &got, &heard))
        return out;
    const std::vector<double> x = samples(got, heard);
    out.toneStart = firstAbove(x, 0.1);
    if (out.toneStart < 0)
        return out;
    const long n = long(toneMs) * got.sampleRate / 1000;
    const long end = std::min<long>(long(x.size()), out.toneStart + n);
    const std::vector<double> during(x.begin() + out.toneStart, x.begin() + end);
    const std::vector<double> after(x.begin() + end, x.end());
    out.toneLevel = toneLevel(during, got.sampleRate, kToneHz);
    out.markerInTone = toneLevel(during, got.sampleRate, kMarkerHz);
    out.markerAfter = 0;
    // The marker in its own 20 ms windows after the sound.
    const long win = got.sampleRate / 50;
    for (long at = 0; at + win <= long(after.size()); at += win) {
        const std::vector<double> w(after.begin() + at, after.begin() + at + win);
        out.markerAfter = std::max(out.markerAfter, toneLevel(w, got.sampleRate, kMarkerHz));
    }
    return out;
}

// The drained notification comes only after the last of the sound has been heard: a marker
// started at that moment is heard after the whole tone, never over its end.
TEST_F(PlaybackDeviceTest, ToneIsHeardWholeBeforeTheDrainedNotification) {
    const Pcm fmt{8000, 16, 1};
    const int toneMs = 600;
    const QByteArray pcm = tone(fmt, kToneHz, toneMs, 0.5);
    qint64 playedAtDrain = -1;
    const DrainOrder h = playWithMarker(dir.filePath("heard.wav"), fmt, pcm, toneMs, &playedAtDrain);
    std::printf(
        "tone of %d ms: level %.2f over its length, marker %.3f inside it and %.2f after; "
        "played %lld us at drain\n",
        toneMs, h.toneLevel, h.markerInTone, h.markerAfter, static_cast<long long>(playedAtDrain));
    ASSERT_GE(h.toneStart, 0) << "the tone was not heard";
    EXPECT_GT(h.toneLevel, 0.4) << "the tone was cut";
    EXPECT_GT(h.markerAfter, 0.3) << "the marker was not heard";
    EXPECT_LT(h.markerInTone, 0.05) << "drained came before the tone had been heard";
    EXPECT_EQ(playedAtDrain, toneMs * 1000LL) << "at the end the device has played everything";
}

// The played time is what has been heard, not what was handed to the server ahead of it: a
// marker started when the time reaches the tone after a second of silence is heard after the
// tone has begun.
TEST_F(PlaybackDeviceTest, PlayedTimeIsWhatHasBeenHeard) {
    const Pcm fmt{8000, 16, 1};
    const QByteArray pcm = silence(fmt, 1000) + tone(fmt, kToneHz, 1000, 0.5);
    const QString heardWav = dir.filePath("heard.wav");
    Listener listener;
    ASSERT_TRUE(listener.start(heardWav, fmt));
    ASSERT_TRUE(hearing(heardWav)) << "the listener records nothing";

    const PcmFormat pf{fmt.sampleRate, fmt.bits, fmt.channels};
    PulsePlaybackDevice device;
    PulsePlaybackDevice marker;
    bool markerDrained = false;
    marker.setDrainedHandler([&] { markerDrained = true; });
    marker.open(pf);
    device.open(pf);
    qsizetype served = 0, markerServed = 0;
    device.start(serve(pcm, &served));
    ASSERT_TRUE(runEventsUntil([&] { return device.playedUs() >= 1000000; }, 15000))
        << "the time stands still";
    std::printf("at a played time of 1 s the source had given %lld ms\n",
                static_cast<long long>(served * 1000 / fmt.bytesPerSecond()));
    marker.start(serve(tone(fmt, kMarkerHz, kMarkerMs, 0.5), &markerServed));
    ASSERT_TRUE(runEventsUntil([&] { return markerDrained; }, 10000)) << "the marker did not drain";
    device.stop();
    listener.stop();

    Pcm got;
    QByteArray heard;
    ASSERT_TRUE(readWav(heardWav, &got, &heard));
    const std::vector<double> x = samples(got, heard);
    const long toneStart = firstAbove(x, 0.1);
    ASSERT_GE(toneStart, 0) << "the tone was not heard";
    const long win = got.sampleRate / 200;  // 5 ms
    long markerStart = -1;
    for (long at = 0; at + win <= long(x.size()) && markerStart < 0; at += win) {
        const std::vector<double> w(x.begin() + at, x.begin() + at + win);
        if (toneLevel(w, got.sampleRate, kMarkerHz) > 0.2)
            markerStart = at;
    }
    ASSERT_GE(markerStart, 0) << "the marker was not heard";
    std::printf("the marker started %.1f ms after the tone\n",
                (markerStart - toneStart) * 1000.0 / got.sampleRate);
    EXPECT_GE(markerStart, toneStart - win) << "the played time ran ahead of what was heard";
}

// However short the sound, it is heard, every time, and before the drained notification.
class ShortSound : public PlaybackDeviceTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShortSound, IsHeardEveryTimeBeforeTheDrainedNotification) {
    const int toneMs = GetParam();
    const Pcm fmt{8000, 16, 1};
    const QByteArray pcm = tone(fmt, kToneHz, toneMs, 0.5);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const DrainOrder h =
            playWithMarker(dir.filePath(QStringLiteral("short-%1.wav").arg(round)), fmt, pcm, toneMs);
        std::printf("%d ms tone, round %d: level %.2f, marker %.3f inside it and %.2f after\n", toneMs, round,
                    h.toneLevel, h.markerInTone, h.markerAfter);
        ASSERT_GE(h.toneStart, 0) << "the tone was not heard";
        EXPECT_GT(h.toneLevel, 0.4) << "the tone was not heard whole";
        EXPECT_GT(h.markerAfter, 0.3) << "the marker was not heard";
        EXPECT_LT(h.markerInTone, 0.05) << "drained came before the tone had been heard";
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortSound, ::testing::Values(10, 20, 35, 60),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::to_string(i.param) + "ms";
                         });

TEST_F(PlaybackDeviceTest, StopSilencesAtOnceWithoutDrained) {
    const Pcm fmt{8000, 8, 1};
    PulsePlaybackDevice device;
    bool drained = false;
    device.setDrainedHandler([&] { drained = true; });
    device.open(PcmFormat{fmt.sampleRate, fmt.bits, fmt.channels});
    qsizetype served = 0;
    device.start(serve(tone(fmt, 1000, 3000), &served));
    ASSERT_TRUE(runEventsUntil([&] { return device.playedUs() > 0; }, 10000)) << "nothing was played";
    device.stop();
    EXPECT_EQ(device.playedUs(), 0);
    runEventsFor(600);
    EXPECT_FALSE(drained);
    EXPECT_LT(served, tone(fmt, 1000, 3000).size());
    device.close();
}

TEST_F(PlaybackDeviceTest, SuspendHoldsThePositionAndResumeGoesOn) {
    const Pcm fmt{8000, 8, 1};
    PulsePlaybackDevice device;
    bool drained = false;
    device.setDrainedHandler([&] { drained = true; });
    device.open(PcmFormat{fmt.sampleRate, fmt.bits, fmt.channels});
    qsizetype served = 0;
    device.start(serve(tone(fmt, 440, 800), &served));
    ASSERT_TRUE(runEventsUntil([&] { return device.playedUs() >= 200000; }, 10000)) << "nothing was played";
    device.suspend();
    const qint64 held = device.playedUs();
    // Watched for a while: the position never moves on while suspended.
    qint64 most = held;
    runEventsUntil(
        [&] {
            most = std::max(most, device.playedUs());
            return false;
        },
        400);
    EXPECT_LE(most - held, 20000) << "the position moved on while suspended";
    EXPECT_FALSE(drained);
    device.resume();
    EXPECT_TRUE(runEventsUntil([&] { return drained; }, 10000));
    EXPECT_EQ(device.playedUs(), 800000);
}

TEST_F(PlaybackDeviceTest, AnEmptySourceDrainsAtOnce) {
    PulsePlaybackDevice device;
    bool drained = false;
    device.setDrainedHandler([&] { drained = true; });
    device.open(PcmFormat{8000, 8, 1});
    device.start([](char *, qint64) -> qint64 { return 0; });
    EXPECT_TRUE(runEventsUntil([&] { return drained; }, 10000));
}

TEST_F(PlaybackDeviceTest, StartBeforeOpenIsAnError) {
    PulsePlaybackDevice device;
    EXPECT_THROW(device.start([](char *, qint64) -> qint64 { return 0; }), AppError);
}

}  // namespace
