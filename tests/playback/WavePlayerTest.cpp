// SPDX-License-Identifier: GPL-3.0-or-later
// The player over a sound output driven by the test: positions, the transport and its
// notifications, and playback of every recordable format and of PCM in other layouts.
#include "FakePlaybackDevice.h"
#include "PlaybackSignals.h"
#include "formats/CodecManager.h"
#include "playback/WavePlayer.h"
#include "platform/AppError.h"
#include "support/Events.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <ostream>

namespace {

using namespace playbacksignals;

// Runs the wave player against an output that moves only when the test tells it to, so no sound
// hardware or real time is involved. The test pulls bytes as an output would, says how many have
// been heard, and finally reports that the output has drained. These are separate steps because
// position and data announcements follow what is heard, while the stop waits for the drain. The
// player's callbacks collect in an Events record, which the tests compare with the bytes of a
// generated file. The last part repeats playback for many sample formats.
struct Events {
    int start = 0, pause = 0, restart = 0, stop = 0;
    QByteArray data;
    int dataCount = 0;
    QStringList errors;
};

class WavePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        player.OnStart = [this] { ++ev.start; };
        player.OnPause = [this] { ++ev.pause; };
        player.OnRestart = [this] { ++ev.restart; };
        player.OnStop = [this] { ++ev.stop; };
        player.OnData = [this](const QByteArray &pcm, const PcmFormat &) {
            // Appending the bytes makes a lost, repeated or misplaced buffer show up in a plain
            // comparison with pcm.
            ev.data += pcm;
            ++ev.dataCount;
        };
        player.OnError = [this](const QString &m) { ev.errors << m; };
    }
    // Three tones of one second each (500, 1000, 1500 Hz), 8000 Hz, 8 bits, mono.
    QString loadSteps() {
        const QString path = dir.filePath("steps.wav");
        // At 8000 Hz, 8 bits and mono, one millisecond is 8 bytes, and the tests convert between
        // time and bytes with that factor.
        pcm = toneSteps(WaveFormat::pcm(8000, 8, 1));
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a string.
        EXPECT_TRUE(writeWave(path, WaveFormat::pcm(8000, 8, 1), pcm));
        player.SetFileName(path);
        return path;
    }
    QTemporaryDir dir;
    // Must stay declared before player, which is built on it: members are constructed in this
    // order and destroyed in reverse, so the device outlives the player.
    FakePlaybackDevice device;
    TMMWavePlayer player{device};
    Events ev;
    QByteArray pcm;  // the audio of the loaded file
};

TEST_F(WavePlayerTest, LoadsTheFilesLengthAndStartsStoppedAtZero) {
    loadSteps();
    EXPECT_TRUE(player.HasAudio());
    EXPECT_EQ(player.LengthMs(), 3000);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_EQ(player.state(), TMMWavePlayer::State::Stopped);
    EXPECT_TRUE(player.FileName().endsWith("steps.wav"));
    EXPECT_EQ(device.opens, 0) << "the output is opened by Play only";
}

TEST_F(WavePlayerTest, PlaysTheFilesBytesAndStopsOnlyWhenTheLastSoundHasBeenHeard) {
    loadSteps();
    player.Play();
    EXPECT_EQ(ev.start, 1);
    EXPECT_EQ(device.format.bitsPerSample, 8);
    EXPECT_EQ(device.format.sampleRate, 8000);
    // Takes the whole file from the player without marking any of it as heard, so the source is at
    // its end while the listener is still at the start.
    const QByteArray got = device.pullAll();
    EXPECT_EQ(got, pcm);
    device.hearAll();
    // Rounds up, because a last buffer that is only partly filled is announced like the others.
    const int buffers = int((pcm.size() + TMMWavePlayer::kBufferSize - 1) / TMMWavePlayer::kBufferSize);
    // The announcements arrive through the event loop, so the test has to run events until they
    // are there; the long limit only bounds a failure.
    ASSERT_TRUE(runEventsUntil([&] { return ev.dataCount == buffers; }, 10000))
        << "heard buffers are not announced";
    EXPECT_EQ(ev.stop, 0) << "the source has ended but the sound is still being heard";
    EXPECT_TRUE(player.IsPlaying());
    // Only the drain ends the run. The stop, the return to 0 and the closed output are checked
    // with no events run in between, so they have to happen within this call.
    device.drain();
    EXPECT_EQ(ev.stop, 1);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(ev.data, pcm) << "every buffer reaches the displays once, in order";
    EXPECT_EQ(ev.dataCount, buffers);
}

TEST_F(WavePlayerTest, DataIsAnnouncedAsItBeginsToBeHeard) {
    loadSteps();
    player.Play();
    // With nothing heard, the listener is at byte 0, where the first buffer begins. That one is
    // due at once, and the other two have to wait although the output already holds them.
    device.pull(3 * TMMWavePlayer::kBufferSize);  // buffered ahead, nothing heard yet
    ASSERT_TRUE(runEventsUntil([&] { return ev.dataCount >= 1; }, 10000))
        << "the first buffer is never announced";
    EXPECT_EQ(ev.dataCount, 1) << "only the buffer that begins to be heard";
    // One byte past the first buffer lies inside the second, while the third begins only at twice
    // the buffer size and stays unannounced.
    device.heardBytes = TMMWavePlayer::kBufferSize + 1;
    ASSERT_TRUE(runEventsUntil([&] { return ev.dataCount >= 2; }, 10000))
        << "the second buffer is never announced";
    EXPECT_EQ(ev.dataCount, 2);
    EXPECT_EQ(ev.data, pcm.left(2 * TMMWavePlayer::kBufferSize));
}

TEST_F(WavePlayerTest, PositionFollowsWhatHasBeenHeard) {
    loadSteps();
    player.Play();
    device.pull(16000);
    EXPECT_EQ(player.Position(), 0);
    // 16000 bytes were handed over but 9000 heard, and 9000 / 8 = 1125 ms. Counting the bytes
    // handed over would give 2000.
    device.heardBytes = 9000;
    EXPECT_EQ(player.Position(), 1125);
}

TEST_F(WavePlayerTest, PauseHoldsAndRestartGoesOnFromTheSamePlace) {
    loadSteps();
    player.Play();
    device.play(1000);
    player.Pause();
    EXPECT_EQ(ev.pause, 1);
    EXPECT_TRUE(device.suspended);
    EXPECT_EQ(player.Position(), 1000);
    // Play does not resume a paused player; that is left to Restart, so the start count stays at
    // 1.
    player.Play();  // nothing while paused
    EXPECT_EQ(ev.start, 1);
    player.Restart();
    EXPECT_EQ(ev.restart, 1);
    EXPECT_FALSE(device.suspended);
    EXPECT_EQ(device.starts, 1) << "resumed, not started again";
    // 1000 ms were heard, so the sound must go on at byte 8000, and the next 500 ms are 4000
    // bytes. Any sound lost or repeated by the pause would shift them.
    EXPECT_EQ(device.play(500), pcm.mid(8000, 4000));
}

// Where the sound goes on after the position is set in each state.
struct MoveCase {
    const char *name;
    TMMWavePlayer::State state;
    qint64 to;
    // What Position() gives right after the move, before any sound goes on. For a target past the
    // end this is the length, 3000, although the next Play begins at 0.
    qint64 expectedPosition;
    friend void PrintTo(const MoveCase &c, std::ostream *os) { *os << c.name; }
};

// WavePlayerTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class WavePlayerMove : public WavePlayerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(WavePlayerMove, SoundGoesOnFromTheNewPosition) {
    const MoveCase &c = GetParam();
    loadSteps();
    if (c.state != TMMWavePlayer::State::Stopped) {
        player.Play();
        // Moves the listener to 700 ms, so that the target 2100 lies ahead and 100 lies behind.
        device.play(700);
    }
    if (c.state == TMMWavePlayer::State::Paused)
        player.Pause();
    // A copy taken after the setup, whose own Play and Pause have already been counted. From here
    // on the counters must not move, since a jump announces nothing.
    const Events before = ev;
    player.SetPosition(c.to);
    EXPECT_EQ(player.state(), c.state) << "setting the position changes no state";
    EXPECT_EQ(player.Position(), c.expectedPosition);
    EXPECT_EQ(ev.start, before.start);
    EXPECT_EQ(ev.pause, before.pause);
    EXPECT_EQ(ev.restart, before.restart);
    EXPECT_EQ(ev.stop, before.stop);
    // A paused player must not begin to sound because of the jump; the new place is heard only
    // after Restart. A playing one needs no call and goes straight on.
    if (c.state == TMMWavePlayer::State::Paused) {
        EXPECT_FALSE(device.running);
        player.Restart();
    } else if (c.state == TMMWavePlayer::State::Stopped) {
        player.Play();
    }
    // Setting the position to the end is allowed, but playing from there starts over. Otherwise
    // the sound begins at the position times 8 bytes: 2100 ms is byte 16800, and 200 ms are 1600
    // bytes.
    const qint64 from = c.expectedPosition >= 3000 ? 0 : c.expectedPosition;
    EXPECT_EQ(device.play(200), pcm.mid(from * 8, 1600));
    EXPECT_EQ(player.Position(), from + 200);
}

INSTANTIATE_TEST_SUITE_P(
    States, WavePlayerMove,
    ::testing::Values(MoveCase{"playing_forward", TMMWavePlayer::State::Playing, 2100, 2100},
                      MoveCase{"playing_back", TMMWavePlayer::State::Playing, 100, 100},
                      MoveCase{"paused_stays_paused_there", TMMWavePlayer::State::Paused, 1800, 1800},
                      MoveCase{"stopped_next_play_starts_there", TMMWavePlayer::State::Stopped, 2500, 2500},
                      MoveCase{"stopped_at_the_end_plays_from_the_start", TMMWavePlayer::State::Stopped, 3000, 3000},
                      MoveCase{"stopped_past_the_end_is_the_end", TMMWavePlayer::State::Stopped, 99999, 3000},
                      MoveCase{"below_zero_is_zero", TMMWavePlayer::State::Playing, -5, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WavePlayerTest, StopReturnsToTheBeginningAndAnnouncesOnce) {
    loadSteps();
    player.Play();
    device.play(1200);
    player.Stop();
    EXPECT_EQ(ev.stop, 1);
    EXPECT_EQ(player.Position(), 0);
    EXPECT_FALSE(device.running);
    // Stopping a stopped player is allowed and must not be announced a second time.
    player.Stop();
    EXPECT_EQ(ev.stop, 1);
    device.drain();  // a late drained notification of the stopped run changes nothing
    EXPECT_EQ(ev.stop, 1);
}

TEST_F(WavePlayerTest, PlayAfterTheEndStartsFromTheBeginning) {
    loadSteps();
    player.Play();
    // Brings the run to its natural end, without a call to Stop: all bytes taken, all heard, then
    // drained.
    device.pullAll();
    device.hearAll();
    device.drain();
    ASSERT_EQ(ev.stop, 1);
    player.Play();
    EXPECT_EQ(device.play(100), pcm.left(800));
}

TEST_F(WavePlayerTest, NothingPlaysWithoutAudio) {
    player.Play();
    EXPECT_EQ(ev.start, 0);
    const QString empty = dir.filePath("empty.wav");
    ASSERT_TRUE(writeWave(empty, WaveFormat::pcm(8000, 8, 1), {}));
    // A wave file with no audio bytes is accepted without an error. It merely leaves HasAudio
    // false, and Play then returns without opening the output.
    player.SetFileName(empty);
    EXPECT_FALSE(player.HasAudio());
    player.Play();
    EXPECT_EQ(ev.start, 0);
    EXPECT_EQ(device.opens, 0);
}

TEST_F(WavePlayerTest, NoSoundOutputIsAClearErrorAndThePlayerStaysStopped) {
    loadSteps();
    device.refuseOpen = true;
    try {
        player.Play();
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.message().contains("No sound output")) << e.message().toStdString();
    }
    EXPECT_EQ(ev.start, 0);
    // The failed open must leave no half-started state behind, because the Play below has to work
    // as soon as the output is available again.
    EXPECT_EQ(player.state(), TMMWavePlayer::State::Stopped);
    device.refuseOpen = false;
    player.Play();
    EXPECT_EQ(ev.start, 1);
}

TEST_F(WavePlayerTest, LosingTheOutputWhilePlayingStopsAndReports) {
    loadSteps();
    player.Play();
    device.play(300);
    device.fail(QStringLiteral("The sound server went away."));
    // The loss gives one stop and one error, so a listener that only follows OnStop still sees the
    // run end.
    EXPECT_EQ(ev.stop, 1);
    EXPECT_EQ(ev.errors, QStringList{QStringLiteral("The sound server went away.")});
    EXPECT_EQ(player.state(), TMMWavePlayer::State::Stopped);
}

TEST_F(WavePlayerTest, AFileThatIsNoWaveIsRefusedAndThePreviousOneStays) {
    const QString good = loadSteps();
    const QString bad = dir.filePath("bad.wav");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no RIFF file at all");
    // Closing writes the buffered bytes to disk before the player opens the file.
    f.close();
    EXPECT_THROW(player.SetFileName(bad), AppError);
    // A refused file must not replace anything: name and length still belong to the file loaded
    // before. The name is kept as an absolute path.
    EXPECT_EQ(player.FileName(), QFileInfo(good).absoluteFilePath());
    EXPECT_EQ(player.LengthMs(), 3000);
    EXPECT_THROW(player.SetFileName(dir.filePath("missing.wav")), AppError);
}

TEST_F(WavePlayerTest, LoadingAnotherFileWhilePlayingStopsFirst) {
    loadSteps();
    player.Play();
    device.play(300);
    const QString other = dir.filePath("other.wav");
    // 4000 bytes at 8 bytes per millisecond are 500 ms, and 128 is silence in unsigned 8-bit
    // audio.
    ASSERT_TRUE(writeWave(other, WaveFormat::pcm(8000, 8, 1), QByteArray(4000, char(128))));
    player.SetFileName(other);
    EXPECT_EQ(ev.stop, 1);
    EXPECT_EQ(player.LengthMs(), 500);
    EXPECT_EQ(player.Position(), 0);
}

TEST_F(WavePlayerTest, LoadingTheSameNameAgainReadsTheFileAgain) {
    const QString path = dir.filePath("same.wav");
    // Two recordings of the same size in different formats, one after the other.
    ASSERT_TRUE(writeWave(path, WaveFormat::pcm(8000, 16, 1), QByteArray(16000, '\0')));
    player.SetFileName(path);
    EXPECT_EQ(player.LengthMs(), 1000);
    // Both recordings hold 16000 bytes and last 1000 ms, so neither size nor length tells them
    // apart. Only the format shows that the file was read again and not skipped because its name
    // was the same.
    ASSERT_TRUE(writeWave(path, WaveFormat::pcm(16000, 8, 1), QByteArray(16000, char(128))));
    player.SetFileName(path);
    EXPECT_EQ(player.Wave().format().samplesPerSec, 16000u);
    EXPECT_EQ(player.OutputFormat().bitsPerSample, 8);
}

// --- every format ------------------------------------------------------------------------

struct FormatCase {
    // An owned string, as the names are put together at run time and have to outlive
    // formatCases().
    std::string name;
    WaveFormat format;
};
void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }

// Builds the table from the formats the codec manager offers, one per tag, so a newly added codec
// is tested without a change here. The fixed cases after the loop add sample sizes and channel
// counts.
std::vector<FormatCase> formatCases() {
    std::vector<FormatCase> cases;
    const CodecManager codecs;
    for (const FormatTagGroup &g : codecs.formatGroups()) {
        // One format per tag: 8000 Hz mono where there is one, as the recorder's default.
        const WaveFormat *pick = &g.formats.front();
        for (const WaveFormat &f : g.formats)
            if (f.samplesPerSec == 8000 && f.channels == 1) {
                // Points into the group being visited; the case stores a copy of the format, so
                // nothing refers to codecs after the return.
                pick = &f;
                break;
            }
        std::string name = g.tag.name.toStdString();
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        cases.push_back({name + "_" + std::to_string(pick->samplesPerSec) + "Hz_" + std::to_string(pick->channels) + "ch",
                         *pick});
    }
    // Fills in the fields as for plain PCM and then sets the tag, so the float case gets its rate
    // and sizes in the same way.
    auto pcmOf = [](uint16_t tag, uint32_t rate, uint16_t bits, uint16_t ch) {
        WaveFormat f = WaveFormat::pcm(rate, bits, ch);
        f.formatTag = tag;
        return f;
    };
    cases.push_back({"PCM_24bit_mono", pcmOf(WaveTag::Pcm, 8000, 24, 1)});
    cases.push_back({"PCM_32bit_stereo", pcmOf(WaveTag::Pcm, 16000, 32, 2)});
    cases.push_back({"float_32bit_mono", pcmOf(WaveTag::IeeeFloat, 11025, 32, 1)});
    cases.push_back({"PCM_16bit_6ch", pcmOf(WaveTag::Pcm, 8000, 16, 6)});
    cases.push_back({"PCM_16bit_stereo_44k", pcmOf(WaveTag::Pcm, 44100, 16, 2)});
    cases.push_back({"PCM_8bit_stereo_22k", pcmOf(WaveTag::Pcm, 22050, 8, 2)});
    return cases;
}

class WavePlayerFormat : public WavePlayerTest, public ::testing::WithParamInterface<FormatCase> {};

// The three tones come out whole and in order, and a position inside the second tone plays
// the second tone first.
TEST_P(WavePlayerFormat, PlaysWholeAndFromAPosition) {
    const WaveFormat &f = GetParam().format;
    const QString path = dir.filePath("f.wav");
    ASSERT_TRUE(writeWave(path, f, encodeToneSteps(f)));
    player.SetFileName(path);
    // The tolerance is for compressed formats, which store whole blocks and so need not come out
    // at exactly 3000 ms.
    EXPECT_NEAR(double(player.LengthMs()), 3000.0, 200.0);
    const PcmFormat out = player.OutputFormat();
    // The output has at most two channels, so the six-channel case has to be mixed or cut down,
    // while the sample rate is that of the file.
    EXPECT_LE(out.channels, 2);
    EXPECT_EQ(out.sampleRate, int(f.samplesPerSec));

    player.Play();
    const QByteArray all = device.pullAll();
    device.hearAll();
    device.drain();
    EXPECT_EQ(ev.stop, 1);
    EXPECT_TRUE(ev.errors.isEmpty()) << ev.errors.join(' ').toStdString();
    const std::vector<double> x = heardSamples(out, all);
    // Dividing by the sample rate alone works because x has one value per frame, whatever the
    // number of channels.
    const double seconds = double(x.size()) / out.sampleRate;
    EXPECT_NEAR(seconds, 3.0, 0.2);
    // GSM 6.10 keeps the pitch but not the level.
    const double level = f.formatTag == WaveTag::Gsm610 ? 0.05 : 0.2;
    // Each window lies in the middle of a one-second tone, away from the borders, where a codec's
    // delay or block rounding could bring in the neighbouring tone.
    EXPECT_EQ(dominantTone(x, out.sampleRate, 0.3, 0.7, level), 500);
    EXPECT_EQ(dominantTone(x, out.sampleRate, 1.3, 1.7, level), 1000);
    EXPECT_EQ(dominantTone(x, out.sampleRate, 2.3, 2.7, level), 1500);

    // The run has ended, so this sets where the next Play begins. From 1250 ms there remain 750 ms
    // of the second tone and the whole third, together 1.75 s.
    player.SetPosition(1250);
    player.Play();
    const QByteArray part = device.pullAll();
    const std::vector<double> y = heardSamples(out, part);
    EXPECT_NEAR(double(y.size()) / out.sampleRate, 1.75, 0.2);
    EXPECT_EQ(dominantTone(y, out.sampleRate, 0.0, 0.2, level), 1000) << "the sound after the jump";
    // Times now count from the jump: 1.1 to 1.5 s is 2.35 to 2.75 s in the file, well inside the
    // third tone.
    EXPECT_EQ(dominantTone(y, out.sampleRate, 1.1, 1.5, level), 1500);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavePlayerFormat, ::testing::ValuesIn(formatCases()),
                         [](const auto &info) { return info.param.name; });

}  // namespace
