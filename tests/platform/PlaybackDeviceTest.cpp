// Playback on the rig's output through the real sound server, heard on the output's monitor.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "platform/AppError.h"
#include "platform/QtPlaybackDevice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

using namespace audiorig;

// Serves a byte array to the device.
PlaybackDevice::Source serve(const QByteArray &bytes, qsizetype *served) {
    *served = 0;
    // The lambda keeps its own QByteArray but only a pointer to the counter, so the caller's
    // variable must outlive the playback.
    return [bytes, served](char *data, qint64 max) -> qint64 {
        // The last block may be short, and after it n is 0, which marks the end of the source.
        // With 11200 bytes and requests of 4096, the calls return 4096, 4096, 3008 and then 0.
        const qint64 n = qMin<qint64>(max, bytes.size() - *served);
        std::memcpy(data, bytes.constData() + *served, size_t(n));
        *served += n;
        return n;
    };
}

// Start and length in samples of the stretch where the tone is heard (20 ms windows).
struct Heard {
    long start = -1;
    long length = 0;
};
Heard findTone(const std::vector<double> &x, int rate, double freq) {
    const long win = rate / 50;
    Heard h;
    long end = -1;
    // Samples left over after the last full window are not examined.
    for (long at = 0; at + win <= long(x.size()); at += win) {
        const std::vector<double> w(x.begin() + at, x.begin() + at + win);
        if (toneLevel(w, rate, freq) > 0.2) {
            if (h.start < 0)
                h.start = at;
            // The end moves to the latest window with the tone, so quiet windows in between count
            // towards the length. With 160-sample windows, tone at 160 and 480 but not at 320
            // gives start 160 and length 480.
            end = at + win;
        }
    }
    if (h.start >= 0)
        h.length = end - h.start;
    return h;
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
    QtPlaybackDevice device;
    device.open(PcmFormat{8000, 8, 1});
    EXPECT_EQ(device.device().id(), QByteArray("sentrel_out"));
}

// The drained notification comes only after the last of the sound has been heard: a
// listener stopped at that moment has the whole tone.
TEST_F(PlaybackDeviceTest, ToneIsHeardWholeBeforeTheDrainedNotification) {
    const Pcm fmt{8000, 16, 1};
    const int toneMs = 600;
    const QByteArray pcm = silence(fmt, 100) + tone(fmt, 1000, toneMs, 0.5);

    Listener listener;
    const QString heardWav = dir.filePath("heard.wav");
    ASSERT_TRUE(listener.start(heardWav, fmt));
    runEventsFor(300);

    QtPlaybackDevice device;
    bool drained = false;
    QString error;
    qint64 playedAtDrain = -1;
    // Stopping the listener inside the handler cuts the recording at the notification, so sound
    // that is still to come would be missing from the file. The handler uses the listener by
    // reference, which is declared before the device and so outlives it.
    device.setDrainedHandler([&] {
        drained = true;
        playedAtDrain = device.playedUs();
        listener.stop();
    });
    device.setErrorHandler([&](const QString &m) { error = m; });
    device.open(PcmFormat{fmt.sampleRate, fmt.bits, fmt.channels});
    qsizetype served = 0;
    QElapsedTimer clock;
    clock.start();
    device.start(serve(pcm, &served));
    ASSERT_TRUE(runEventsUntil([&] { return drained; }, 10000)) << "no drained notification";
    const qint64 drainMs = clock.elapsed();
    std::printf("playback of %d ms: drained after %lld ms, played %lld us at drain (tail wait %d ms)\n",
                100 + toneMs, static_cast<long long>(drainMs), static_cast<long long>(playedAtDrain),
                device.tailMs());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(served, pcm.size());
    // The clock starts before start(), so start-up delay can only lengthen the time; less than 700
    // ms means the notification came before the sound could have been played.
    EXPECT_GE(drainMs, 100 + toneMs);
    // Allows the position to lag by 50 ms: at least 650000 us of the 700000 us served.
    EXPECT_GE(playedAtDrain, (100 + toneMs - 50) * 1000LL);

    runEventsFor(200);
    EXPECT_TRUE(drained);
    device.close();

    Pcm got;
    QByteArray heard;
    ASSERT_TRUE(readWav(heardWav, &got, &heard));
    const Heard h = findTone(samples(got, heard), got.sampleRate, 1000);
    ASSERT_GE(h.start, 0) << "the tone was not heard";
    const long heardMs = h.length * 1000 / got.sampleRate;
    std::printf("tone heard for %ld ms of %d ms\n", heardMs, toneMs);
    // The windows are not aligned with the tone, so one at an edge may hold too little of it to
    // count. One window of slack leaves 580 ms, or 29 windows of 160 samples.
    EXPECT_GE(heardMs, toneMs - 20) << "the end was cut: drained came too early";
}

TEST_F(PlaybackDeviceTest, StopSilencesAtOnceWithoutDrained) {
    const Pcm fmt{8000, 8, 1};
    QtPlaybackDevice device;
    bool drained = false;
    device.setDrainedHandler([&] { drained = true; });
    device.open(PcmFormat{fmt.sampleRate, fmt.bits, fmt.channels});
    qsizetype served = 0;
    device.start(serve(tone(fmt, 1000, 3000), &served));
    runEventsFor(300);
    EXPECT_GT(device.playedUs(), 0);
    device.stop();
    // Leaves time for a late notification to arrive through the event loop before its absence is
    // checked.
    runEventsFor(600);
    EXPECT_FALSE(drained);
    // The counter shows what the device took, not what was heard, so this also fails if the device
    // had read all 24000 bytes ahead.
    EXPECT_LT(served, tone(fmt, 1000, 3000).size());
    device.close();
}

TEST_F(PlaybackDeviceTest, SuspendHoldsThePositionAndResumeGoesOn) {
    const Pcm fmt{8000, 8, 1};
    QtPlaybackDevice device;
    bool drained = false;
    device.setDrainedHandler([&] { drained = true; });
    device.open(PcmFormat{fmt.sampleRate, fmt.bits, fmt.channels});
    qsizetype served = 0;
    device.start(serve(tone(fmt, 440, 800), &served));
    runEventsFor(300);
    device.suspend();
    runEventsFor(100);
    // Read 100 ms after suspend(), so that a position still settling is not taken as the held one.
    // Over the next 400 ms it may differ by 30 ms at most, while a running playback would move
    // much further.
    const qint64 held = device.playedUs();
    runEventsFor(400);
    EXPECT_NEAR(double(device.playedUs()), double(held), 30000.0);
    EXPECT_FALSE(drained);
    device.resume();
    EXPECT_TRUE(runEventsUntil([&] { return drained; }, 5000));
    EXPECT_GE(device.playedUs(), 750000);
}

TEST_F(PlaybackDeviceTest, AnEmptySourceDrainsAtOnce) {
    QtPlaybackDevice device;
    bool drained = false;
    device.setDrainedHandler([&] { drained = true; });
    device.open(PcmFormat{8000, 8, 1});
    // The first call already returns 0, so the notification has to come without a single byte
    // having been played.
    device.start([](char *, qint64) -> qint64 { return 0; });
    EXPECT_TRUE(runEventsUntil([&] { return drained; }, 3000));
}

TEST_F(PlaybackDeviceTest, StartBeforeOpenIsAnError) {
    QtPlaybackDevice device;
    // No error handler is set, so the exception is the only way this failure can show.
    EXPECT_THROW(device.start([](char *, qint64) -> qint64 { return 0; }), AppError);
}

}  // namespace
