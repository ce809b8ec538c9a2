// SPDX-License-Identifier: GPL-3.0-or-later
// The output volume on a real sound server: the private server of the test rig, its
// default output read and set with pactl beside the recorder. The window's slider follows
// a change made by pactl; the slider and the component's bars set the server's volume;
// and the mixer survives the server going away and coming back.
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"

#include "devices/PulseMixer.h"
#include "playback/ui/Volumes.h"
#include "widgets/TMMSlider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The mixer talks to the sound server: waits sleep between rounds of events.
constexpr int kPauseMs = 2;

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

bool setSinkVolume(quint32 left, quint32 right) {
    return run(QStringLiteral("pactl"), {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                                         QString::number(left), QString::number(right)});
}

// The default output's channels as the server holds them (65536 is full); {-1, -1} when
// pactl cannot tell.
std::pair<qint64, qint64> sinkVolume() {
    QByteArray out;
    if (!run(QStringLiteral("pactl"), {QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}, &out))
        return {-1, -1};
    static const QRegularExpression re(QStringLiteral(R"((front-left|front-right):\s*(\d+))"));
    std::pair<qint64, qint64> v{-1, -1};
    for (auto it = re.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const auto m = it.next();
        (m.captured(1) == u"front-left" ? v.first : v.second) = m.captured(2).toLongLong();
    }
    return v;
}

// The server reaches the expected channels (pactl asked until then, at most timeoutMs).
::testing::AssertionResult sinkBecomes(qint64 left, qint64 right, int timeoutMs = 3000) {
    std::pair<qint64, qint64> v;
    const auto reached = [&] { return (v = sinkVolume()) == std::pair{left, right}; };
    const bool ok = runEventsUntil(reached, timeoutMs, kPauseMs);
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sink at " << v.first << "/" << v.second << ", expected " << left << "/"
                                         << right;
}

class VolumeAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audiorig::rigAvailable())
            GTEST_SKIP() << "needs the test sound server";
        ASSERT_TRUE(setSinkVolume(65536, 65536));
    }
    void TearDown() override {
        setSinkVolume(65536, 65536);  // the other audio tests listen at full volume
    }
};

TEST_F(VolumeAudio, TheSliderFollowsAChangeMadeOutsideAndSetsTheServer) {
    PulseMixer mixer;
    FormFixture f;
    f.seams.mixer = &mixer;
    TForm1 &w = f.make();
    ASSERT_TRUE(runEventsUntil([&] { return mixer.isConnected(); }, 5000, kPauseMs));
    // Full volume is read as 255, which the coupling writes back as 65280.
    ASSERT_TRUE(runEventsUntil([&] { return w.VolAdjust->position() == 255; }, 2000, kPauseMs));
    EXPECT_TRUE(sinkBecomes(65280, 65280));

    ASSERT_TRUE(setSinkVolume(32768, 32768));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(runEventsUntil([&] { return w.VolAdjust->position() == 128; }, 2000, kPauseMs));
    std::printf("the slider followed pactl after %lld ms\n", static_cast<long long>(t.elapsed()));

    // Left full, right silent: read as 127, written back as equal channels of 32512.
    ASSERT_TRUE(setSinkVolume(65536, 0));
    EXPECT_TRUE(runEventsUntil([&] { return w.VolAdjust->position() == 127; }, 2000, kPauseMs));
    EXPECT_TRUE(sinkBecomes(32512, 32512));

    w.VolAdjust->setPosition(128);
    EXPECT_TRUE(sinkBecomes(32768, 32768));
    runEventsUntil([] { return false; }, 400, kPauseMs);  // a few ticks: the reading stays
    EXPECT_EQ(w.VolAdjust->position(), 128);
    EXPECT_EQ(sinkVolume(), (std::pair<qint64, qint64>{32768, 32768}));

    w.VolAdjust->setPosition(255);
    EXPECT_TRUE(sinkBecomes(65280, 65280));
    runEventsUntil([] { return false; }, 300, kPauseMs);
    EXPECT_EQ(w.VolAdjust->position(), 255) << "65280 reads as 255 again";
    EXPECT_TRUE(f.dialogs.errors.isEmpty());
}

TEST_F(VolumeAudio, AVerticalBarAt55SetsTheServerTo200) {
    PulseMixer mixer;
    ASSERT_TRUE(runEventsUntil([&] { return mixer.isConnected(); }, 5000, kPauseMs));
    TVolumeControl vol(mixer);
    QSlider bar(Qt::Vertical);
    vol.setWaveTrackBar(&bar);
    EXPECT_EQ(bar.value(), 0) << "full volume shows at the top of a vertical bar";
    bar.setValue(55);
    EXPECT_TRUE(sinkBecomes(200 * 256, 200 * 256));
    ASSERT_TRUE(setSinkVolume(16384, 16384));
    EXPECT_TRUE(runEventsUntil([&] { return vol.WaveVolume() == 64; }, 2000, kPauseMs));
    vol.Refresh();
    EXPECT_EQ(bar.value(), 255 - 64);
}

// A server of this test's own, so that stopping it disturbs no other test.
TEST(VolumeServerRestart, VolumeIsZeroWhileTheServerIsGoneAndWorksWhenItReturns) {
    if (!audiorig::rigAvailable())
        GTEST_SKIP() << "needs the test sound server";
    QTemporaryDir dir(QStringLiteral("/tmp/sentrel-vol-XXXXXX"));  // a short socket path
    ASSERT_TRUE(dir.isValid());
    const QString script = QStringLiteral(SENTREL_SOURCE_DIR "/tests/rig/pulse-rig.sh");
    const QString rig = dir.filePath(QStringLiteral("pulse"));
    const QByteArray sharedServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", ("unix:" + rig + "/native").toUtf8());
    struct Restore {
        QByteArray server;
        QString script, rig;
        ~Restore() {
            run(script, {QStringLiteral("stop"), rig});
            qputenv("PULSE_SERVER", server);
        }
    } restore{sharedServer, script, rig};
    ASSERT_TRUE(run(script, {QStringLiteral("start"), rig}));

    PulseMixer mixer(200);
    ASSERT_TRUE(runEventsUntil([&] { return mixer.isConnected(); }, 5000, kPauseMs));
    ASSERT_TRUE(setSinkVolume(32768, 16384));
    EXPECT_TRUE(runEventsUntil(
        [&] { return mixer.volumeWord(MixerKind::WaveOut, 0) == (32768u | 16384u << 16); }, 2000, kPauseMs));

    ASSERT_TRUE(run(script, {QStringLiteral("stop"), rig}));
    EXPECT_TRUE(runEventsUntil([&] { return !mixer.isConnected(); }, 3000, kPauseMs));
    EXPECT_EQ(mixer.volumeWord(MixerKind::WaveOut, 0), 0u);
    QElapsedTimer t;
    t.start();
    mixer.setVolumeWord(MixerKind::WaveOut, 0, 0x10001000u);  // ignored
    EXPECT_LT(t.elapsed(), 500) << "a write with no server does not wait for one";
    runEventsUntil([] { return false; }, 500, kPauseMs);  // several tries to reconnect meanwhile
    EXPECT_EQ(mixer.volumeWord(MixerKind::WaveOut, 0), 0u);

    ASSERT_TRUE(run(script, {QStringLiteral("start"), rig}));
    ASSERT_TRUE(runEventsUntil([&] { return mixer.isConnected(); }, 5000, kPauseMs));
    EXPECT_EQ(mixer.volumeWord(MixerKind::WaveOut, 0), 0xFFFFFFFFu) << "a new server starts at full volume";
    mixer.setVolumeWord(MixerKind::WaveOut, 0, 0x40004000u);
    EXPECT_TRUE(sinkBecomes(16384, 16384));
}

}  // namespace
