// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaymodels/MeterBallistics.h"
#include "displaymodels/PcmSamples.h"
#include "displaymodels/ScopeTrace.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <numbers>
#include <ostream>

namespace {

// Checks the models behind a level meter and an oscilloscope with PCM samples built in memory. The
// helpers turn numbers into bytes, low byte first for 16 bits, and these go through pcmToMono16,
// TMeterBallistics and TScopeTrace. The meter tests either push whole buffers through feedAll or
// call feed and then advance with explicit times in milliseconds, so none of them waits on a real
// clock.
QByteArray s16(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) {
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    }
    return b;
}

QByteArray u8(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A mono 16-bit tone at the given amplitude (0..1), 8000 samples per second.
QByteArray tone(int frames, double amplitude, double hz = 440.0)
{
    QByteArray b;
    for (int i = 0; i < frames; ++i) {
        const int v = int(std::lround(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * i / 8000.0)));
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    }
    return b;
}

// --- Sample decoding.

struct DecodeCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores, as GoogleTest requires.
    const char *name;
    QByteArray pcm;
    int bits;
    int channels;
    QVector<qint16> mono;
};

void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, MixesToMono16)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(pcmToMono16(c.pcm, c.bits, c.channels), c.mono);
}

// Eight-bit samples are unsigned around 128 and are widened by 256 before mixing: 0 and 255 give
// (-32768 + 32512) / 2 = -128. The average cuts toward zero, so -3 and -2 give -2, and the pair of
// 32767 needs a sum wider than 16 bits. An unsupported width or zero channels gives an empty
// result.
INSTANTIATE_TEST_SUITE_P(
    Displays, DecodeTest,
    ::testing::Values(
        DecodeCase{"u8_mono", u8({0, 128, 255}), 8, 1, {-32768, 0, 32512}},
        DecodeCase{"u8_stereo", u8({0, 255, 128, 128}), 8, 2, {-128, 0}},
        DecodeCase{"s16_mono", s16({-32768, 1, 32767}), 16, 1, {-32768, 1, 32767}},
        DecodeCase{"s16_stereo_toward_zero", s16({-3, -2, 3, 2, 32767, 32767}), 16, 2, {-2, 2, 32767}},
        DecodeCase{"s16_trailing_half_frame_dropped", s16({100, 200, 300}), 16, 2, {150}},
        DecodeCase{"u8_odd_byte_dropped", u8({255}), 16, 1, {}},
        DecodeCase{"unsupported_bits", u8({1, 2, 3}), 24, 1, {}},
        DecodeCase{"no_channels", u8({1, 2, 3}), 8, 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Needle ballistics: 80-sample blocks, mean of the last 16 block levels, floor -60 dB.

TEST(MeterBallistics, SilenceRestsAtTheLeft)
{
    TMeterBallistics m;
    EXPECT_DOUBLE_EQ(m.levelDb(), -60.0);
    m.feedAll(QByteArray(8000, '\0'), 16, 1);
    EXPECT_DOUBLE_EQ(m.levelDb(), -60.0);
    EXPECT_DOUBLE_EQ(m.deflection(), 0.0);
    m.feedAll(QByteArray(4000, char(128)), 8, 1);  // 8-bit silence is 128
    EXPECT_DOUBLE_EQ(m.deflection(), 0.0);
}

TEST(MeterBallistics, FullScaleToneReachesTheRightEnd)
{
    TMeterBallistics m;
    m.feedAll(tone(2000, 1.0), 16, 1);
    EXPECT_GT(m.levelDb(), -0.5);
    EXPECT_GT(m.deflection(), 0.99);

    TMeterBallistics quiet;
    quiet.feedAll(tone(2000, 0.1), 16, 1);  // -20 dB
    EXPECT_NEAR(quiet.levelDb(), -20.0, 0.5);
}

TEST(MeterBallistics, NeedleRisesAndFallsOverDecayBlocksMonotonically)
{
    TMeterBallistics m;
    const QByteArray block = tone(80, 1.0);
    std::vector<double> rise;
    for (int i = 0; i < 20; ++i) {
        m.feedAll(block, 16, 1);
        rise.push_back(m.levelDb());
    }
    // The window starts out full of floor levels: one block near 0 dB among fifteen at -60 dB
    // averages to about -56 dB.
    EXPECT_LT(rise.front(), -50.0) << "one loud block should not jump the needle";
    for (std::size_t i = 1; i < rise.size(); ++i)
        EXPECT_GE(rise[i], rise[i - 1]) << i;
    EXPECT_GT(rise[15], -0.5) << "full after 16 blocks";

    // 160 bytes are 80 samples, one block. Each one pushes a loud block out of the window, so the
    // mean drops by about 3.75 dB a time and reaches the floor at the sixteenth.
    const QByteArray silence(160, '\0');
    double previous = m.levelDb();
    for (int i = 0; i < 16; ++i) {
        m.feedAll(silence, 16, 1);
        EXPECT_LT(m.levelDb(), previous) << "block " << i;
        previous = m.levelDb();
    }
    EXPECT_DOUBLE_EQ(m.levelDb(), -60.0);
}

TEST(MeterBallistics, ShorterDecayFollowsFaster)
{
    TMeterBallistics slow, fast;
    fast.setDecay(2);
    EXPECT_EQ(fast.decay(), 2);
    for (auto *m : {&slow, &fast}) {
        m->feedAll(tone(1600, 1.0), 16, 1);
        m->feedAll(QByteArray(320, '\0'), 16, 1);  // two silent blocks
    }
    // With a decay of 2 the whole window is silent; with the default 16 there are still 14 loud
    // blocks, a mean of about 2 * -60 / 16 = -7.5 dB.
    EXPECT_DOUBLE_EQ(fast.levelDb(), -60.0);
    EXPECT_GT(slow.levelDb(), -10.0);
    fast.setDecay(0);
    EXPECT_EQ(fast.decay(), 1);
}

TEST(MeterBallistics, BlocksAreMeasuredInTime)
{
    TMeterBallistics m;
    m.setDecay(1);
    QByteArray b(2004, char(128));  // 8-bit mono at 8000/s: 25 blocks of 10 ms
    for (int i = 1920; i < 2000; ++i)
        b[i] = char(0);  // the last whole block is loud
    // The loud block has index 24, so it starts 24 * 10 = 240 ms after the feed time of 1000. It
    // counts as soon as the clock reaches its start, and with a decay of 1 it alone sets the
    // level.
    m.feed(b, 8, 1, 8000, 1000);
    m.advance(1000 + 239);
    EXPECT_DOUBLE_EQ(m.levelDb(), -60.0);
    m.advance(1000 + 240);
    EXPECT_DOUBLE_EQ(m.levelDb(), 0.0);
}

TEST(MeterBallistics, ANewBufferFirstMeasuresWhatIsLeftOfTheLastOne)
{
    TMeterBallistics m;
    m.setDecay(1);
    QByteArray b(2000, char(128));
    b[1999] = char(0);
    m.feed(b, 8, 1, 8000, 0);
    // Only 100 of the first buffer's 250 ms have passed, so its last block is still pending and
    // must be measured by this feed. One sample at 0 is enough for 0 dB, since a block is judged
    // by its peak.
    m.feed(QByteArray(10, char(128)), 8, 1, 8000, 100);  // too short for a block
    EXPECT_DOUBLE_EQ(m.levelDb(), 0.0);
    m.reset();
    EXPECT_DOUBLE_EQ(m.levelDb(), -60.0);
}

// settled() promises that measuring what is pending leaves the needle where it is; it holds
// only while the needle rests at the floor and no pending block rises above it.
TEST(MeterBallistics, SettledOnlyWhileNoPendingBlockCanMoveTheNeedle)
{
    TMeterBallistics m;
    m.setDecay(4);
    EXPECT_TRUE(m.settled());
    QByteArray faint;  // 16-bit peak 30: -60.7 dB, below the -60 dB floor
    for (int i = 0; i < 800; ++i)
        faint += s16({i % 2 ? 30 : -30});
    QByteArray loudEnd = QByteArray(1600, '\0') + s16({20000});  // 801 samples: the loud one is in no block
    QByteArray loudLast = QByteArray(1440, '\0') + tone(80, 0.5);   // its last block is loud
    struct Step {
        const char *what;
        QByteArray pcm;
        bool settledOnArrival;
    };
    // The order matters, as one model carries its needle from step to step: silence is settled in
    // the first step but not after the loud block. The blocks of a buffer span 100 ms, so
    // advancing by 1000 measures them all before the next feed.
    const Step steps[] = {
        {"digital silence", QByteArray(1600, '\0'), true},
        {"faint noise under the floor", faint, true},
        {"a peak in the unmeasured remainder", loudEnd, true},
        {"a loud last block", loudLast, false},
        {"silence after it: the needle still falls", QByteArray(1600, '\0'), false},
    };
    qint64 t = 0;
    for (const Step &step : steps) {
        m.feed(step.pcm, 16, 1, 8000, t);
        EXPECT_EQ(m.settled(), step.settledOnArrival) << step.what;
        if (m.settled()) {
            const double before = m.levelDb();
            m.advance(t + 1000);
            EXPECT_DOUBLE_EQ(m.levelDb(), before) << step.what << ": settled, yet the needle moved";
        } else {
            m.advance(t + 1000);
        }
        t += 1000;
    }
    // Four silent blocks after the loud one brought the needle back to the floor.
    EXPECT_DOUBLE_EQ(m.levelDb(), -60.0);
    EXPECT_TRUE(m.settled());
    // The same buffer counted as settled earlier, so the answer must follow the current
    // sensitivity and not the samples alone.
    m.setSensitivity(-100.0);  // the faint noise now shows
    m.feed(faint, 16, 1, 8000, t);
    EXPECT_FALSE(m.settled());
}

// --- Oscilloscope trace.

TEST(ScopeTrace, KeepsTheNewestSamplesOldestFirst)
{
    TScopeTrace t(4);
    t.feed(s16({16384, -16384}), 16, 1);
    EXPECT_EQ(t.samples(), (QVector<float>{0.5f, -0.5f}));
    // Five samples have now gone into a trace of four, so the first, 0.5, falls out. Values are
    // divided by 32768: 8192 becomes 0.25.
    t.feed(s16({0, 8192, -32768}), 16, 1);
    EXPECT_EQ(t.samples(), (QVector<float>{-0.5f, 0.0f, 0.25f, -1.0f}));
    t.feed(s16({1, 2, 3, 4, 5, 6, 7, 8192}), 16, 1);
    ASSERT_EQ(t.samples().size(), 4);
    EXPECT_EQ(t.samples().back(), 0.25f);
    t.setLength(2);
    EXPECT_EQ(t.samples().size(), 2);
    EXPECT_EQ(t.samples().back(), 0.25f);
    t.reset();
    EXPECT_TRUE(t.samples().empty());
}

TEST(ScopeTrace, GainScalesAndClips)
{
    TScopeTrace t(3);
    t.setGain(4.0f);
    // Offsets from 128 are divided by 128 and multiplied by the gain: 16 / 128 * 4 = 0.5, while
    // -64 gives -2 and is clipped to -1.
    t.feed(u8({128 + 16, 128 - 64, 255}), 8, 1);
    EXPECT_EQ(t.samples(), (QVector<float>{0.5f, -1.0f, 1.0f}));
    t.setGain(0.0f);  // refused
    EXPECT_EQ(t.gain(), 4.0f);
}

} // namespace
