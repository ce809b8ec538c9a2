// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/LevelValue.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// Mono 8-bit buffer, every byte `byte`.
QByteArray pcm8(int frames, unsigned char byte = 128)
{
    // One byte is one mono frame here, and 128 is the middle of the unsigned 8-bit range, so the
    // default buffer is silence. A byte of 0 is full scale downwards.
    return QByteArray(frames, char(byte));
}

// Mono 16-bit little-endian buffer filled with one value.
QByteArray pcm16(int frames, qint16 value = 0)
{
    QByteArray b(frames * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        // Low byte first, whatever the byte order of the host. The mask keeps the bit pattern of
        // negative values: -32768 is stored as 00 80, and 30000 as 30 75.
        b[2 * i] = char(value & 0xff);
        b[2 * i + 1] = char((value >> 8) & 0xff);
    }
    return b;
}

// `index` counts samples, not bytes, so in a stereo frame 0 is the left and 1 the right channel.
// It must lie inside the buffer that pcm16() built.
void put16(QByteArray &b, int index, qint16 value)
{
    b[2 * index] = char(value & 0xff);
    b[2 * index + 1] = char((value >> 8) & 0xff);
}

// Measures one 16-bit mono block whose peak is `peak` (0..32768) and returns the value.
int valueAfterBlock(TMMLevelValue &level, int peak, qint64 at = 0)
{
    QByteArray b = pcm16(TMMLevelValue::kBlockSamples);
    // 32768 does not fit in a qint16; only the negative end of the range reaches that magnitude.
    put16(b, 500, peak == 32768 ? qint16(-32768) : qint16(peak));
    level.feed(b, 16, 1, 8000, at);
    // feed() only queues the block; it is due at its arrival time, so advancing to that same time
    // measures it. The hold stays in `level`, which lets the decay tests call this helper
    // repeatedly for consecutive blocks.
    level.advance(at);
    return level.value();
}

// --- Thresholds: trigger, smallest value above it, smallest peak giving it, 8-bit deviation.

struct Threshold {
    int trigger;
    int valueAbove;
    int peak;
    // Distance from 128 in an 8-bit sample, which counts 256 per unit. For trigger 1 it is 5,
    // since 5 * 256 = 1280 reaches the peak of 1091 while 4 * 256 = 1024 does not.
    int deviation8;
};

// GoogleTest finds this through the parameter's namespace and uses it when it prints the
// parameter, so it has to stay in the same namespace as the struct.
void PrintTo(const Threshold &t, std::ostream *os)
{
    *os << "trigger" << t.trigger;
}

class ThresholdTest : public ::testing::TestWithParam<Threshold> {};

// Checks both sides of the boundary, each on its own meter so that no held peak carries over. The
// lower side is "at most the trigger" rather than equal to it, because some triggers, such as 10
// and 50, are values that the meter never shows.
TEST_P(ThresholdTest, SmallestPeakAboveTrigger)
{
    const Threshold t = GetParam();
    TMMLevelValue fresh;
    EXPECT_EQ(valueAfterBlock(fresh, t.peak), t.valueAbove);

    TMMLevelValue below;
    EXPECT_LE(valueAfterBlock(below, t.peak - 1), t.trigger);
}

TEST_P(ThresholdTest, SmallestEightBitDeviationAboveTrigger)
{
    const Threshold t = GetParam();
    for (int sign : {+1, -1}) {
        // 128 + 128 is not a byte: the full deviation exists only downwards.
        const int dev = t.deviation8;
        // Applies only to trigger 99. The highest byte, 255, gives 127 * 256 = 32512, still short
        // of the 32598 needed, so upwards an 8-bit sample cannot pass that trigger at all.
        if (sign > 0 && dev > 127)
            continue;
        TMMLevelValue level;
        QByteArray b = pcm8(1000);
        b[10] = char(128 + sign * dev);
        level.feed(b, 8, 1, 8000, 0);
        level.advance(0);
        EXPECT_GT(level.value(), t.trigger) << "sign " << sign;

        TMMLevelValue less;
        QByteArray c = pcm8(1000);
        c[10] = char(128 + sign * (dev - 1));
        less.feed(c, 8, 1, 8000, 0);
        less.advance(0);
        EXPECT_LE(less.value(), t.trigger) << "sign " << sign;
    }
}

INSTANTIATE_TEST_SUITE_P(Level, ThresholdTest,
                         ::testing::Values(Threshold{1, 2, 1091, 5}, Threshold{10, 11, 3802, 15},
                                           Threshold{20, 21, 7189, 29}, Threshold{50, 51, 16675, 66},
                                           Threshold{99, 100, 32598, 128}),
                         [](const auto &info) { return "T" + std::to_string(info.param.trigger); });

// Testing the largest peak is enough, because the value never falls as the peak grows; the next
// test checks that for every peak.
TEST(LevelValue, NoPeakExceedsTrigger100)
{
    TMMLevelValue level;
    EXPECT_EQ(valueAfterBlock(level, 32768), 100);
}

TEST(LevelValue, ValuesNeverTakenAcrossAllPeaks)
{
    std::set<int> seen;
    int previous = 0;
    // Walks every possible peak, including 32768, which only a negative sample reaches. The values
    // must never decrease, otherwise a louder sound could fall below a trigger that a quieter one
    // passes.
    for (int peak = 0; peak <= 32768; ++peak) {
        const int v = TMMLevelValue::valueForSteps(TMMLevelValue::stepsForPeak(peak));
        ASSERT_GE(v, previous) << "peak " << peak;
        previous = v;
        seen.insert(v);
    }
    for (int never : {10, 30, 50, 70, 90})
        EXPECT_EQ(seen.count(never), 0u) << never;
    EXPECT_TRUE(seen.count(0));
    EXPECT_TRUE(seen.count(100));
    // The 101 integers from 0 to 100 less the five skipped ones leave 96. A trigger of 10
    // therefore acts exactly like 9: the next value above either is 11.
    EXPECT_EQ(seen.size(), 96u);  // 0 and one value per step
}

TEST(LevelValue, StepBaseIsSinglePrecision)
{
    // The single-precision number nearest to 32767 / 10^1.75 = 582.68881...
    EXPECT_EQ(TMMLevelValue::stepBase(), static_cast<float>(32767.0 / std::pow(10.0, 1.75)));
    // The comparison above is exact and pins the rounding to float; this one pins the magnitude
    // with a written number, independently of std::pow.
    EXPECT_NEAR(TMMLevelValue::stepBase(), 582.6888, 1e-4);
}

TEST(LevelValue, RoundsHalvesToEven)
{
    EXPECT_EQ(TMMLevelValue::roundHalfEven(0.5), 0);
    EXPECT_EQ(TMMLevelValue::roundHalfEven(1.5), 2);
    EXPECT_EQ(TMMLevelValue::roundHalfEven(2.5), 2);
    EXPECT_EQ(TMMLevelValue::roundHalfEven(2.5000001), 3);
    EXPECT_EQ(TMMLevelValue::roundHalfEven(-0.5), 0);
    EXPECT_EQ(TMMLevelValue::roundHalfEven(-1.5), -2);
}

// --- Decay factors.

struct DecayCase {
    int d;
    float factor;
};

void PrintTo(const DecayCase &c, std::ostream *os) { *os << "decay" << c.d; }

class DecayFactorTest : public ::testing::TestWithParam<DecayCase> {};

TEST_P(DecayFactorTest, MatchesTable)
{
    const DecayCase c = GetParam();
    TMMLevelValue level;
    level.setDecay(c.d);
    EXPECT_EQ(level.decay(), c.d);
    // The table has five decimals, so the tolerance is just over half a unit in the last place.
    // The next check uses the closed form: decay 1 gives 10^-2 = 0.01, decay 2 gives 10^-1 = 0.1.
    EXPECT_NEAR(level.decayFactor(), c.factor, 0.000006f);
    EXPECT_NEAR(level.decayFactor(), std::pow(10.0, -4.0 / std::pow(2.0, c.d)), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Level, DecayFactorTest,
                         ::testing::Values(DecayCase{1, 0.01f}, DecayCase{2, 0.1f}, DecayCase{3, 0.31623f},
                                           DecayCase{4, 0.56234f}, DecayCase{5, 0.74989f},
                                           DecayCase{6, 0.86596f}, DecayCase{7, 0.93057f},
                                           DecayCase{8, 0.96466f}, DecayCase{9, 0.98217f},
                                           DecayCase{10, 0.99105f}),
                         [](const auto &info) { return "d" + std::to_string(info.param.d); });

TEST(LevelValue, DecayIsSquareRootsInSinglePrecision)
{
    // Starts at 0.0001 and takes d square roots, rounding to float after each. The comparison is
    // exact, so computing the factor with one call to pow may fail here even though it is
    // mathematically equal.
    for (int d = 1; d <= 16; ++d) {
        float f = 0.0001f;
        for (int i = 0; i < d; ++i)
            f = std::sqrt(f);
        EXPECT_EQ(TMMLevelValue::decayFactorFor(d), f) << d;
    }
}

TEST(LevelValue, DecayIsClampedTo1Through16)
{
    TMMLevelValue level;
    level.setDecay(0);
    EXPECT_EQ(level.decay(), 1);
    level.setDecay(-7);
    EXPECT_EQ(level.decay(), 1);
    level.setDecay(17);
    EXPECT_EQ(level.decay(), 16);
    EXPECT_EQ(level.decayFactor(), TMMLevelValue::decayFactorFor(16));
    level.setDecay(12);
    EXPECT_EQ(level.decay(), 12);
}

// --- Hold with decay.

TEST(LevelValue, HeldPeakFallsByTheFactorPerBlock)
{
    TMMLevelValue level;
    // Slow enough for the hold to stay visible: after 40 silent blocks about 70 % of it is left,
    // roughly 22900, which is below 100 on the scale but well above 0.
    level.setDecay(10);
    EXPECT_EQ(valueAfterBlock(level, 32767), 100);

    // A silent block: held := held * f, shown with its fraction dropped.
    float held = 32767.0f;
    for (int block = 0; block < 40; ++block) {
        // Multiplied step by step in float, as the exact comparison of heldPeak() requires; a
        // single power would round differently.
        held = held * level.decayFactor();
        const int v = valueAfterBlock(level, 0);
        EXPECT_EQ(level.heldPeak(), held);
        EXPECT_EQ(v, TMMLevelValue::valueForSteps(TMMLevelValue::stepsForPeak(int(held))));
    }
    EXPECT_LT(level.value(), 100);
    EXPECT_GT(level.value(), 0);
}

TEST(LevelValue, LouderBlockReplacesTheHeldPeak)
{
    TMMLevelValue level;
    level.setDecay(10);
    valueAfterBlock(level, 10000);
    valueAfterBlock(level, 20000);
    EXPECT_EQ(level.heldPeak(), 20000.0f);
    // Quieter than the decayed hold: the hold wins.
    valueAfterBlock(level, 15000);
    // The hold falls to about 19821, which still beats the new block's 15000. The result is the
    // larger of the two, not a mix.
    EXPECT_EQ(level.heldPeak(), 20000.0f * level.decayFactor());
}

TEST(LevelValue, FastDecayDropsToZeroAfterTheSound)
{
    TMMLevelValue level;  // decay 1: factor 0.01
    valueAfterBlock(level, 32767);
    EXPECT_EQ(valueAfterBlock(level, 0), 0);  // 327.67 is below the first step
}

TEST(LevelValue, ZeroPeakOnZeroValueChangesNothing)
{
    TMMLevelValue level;
    level.setDecay(10);
    valueAfterBlock(level, 700);  // held, but below the first step
    ASSERT_EQ(level.value(), 0);
    for (int i = 0; i < 5; ++i)
        valueAfterBlock(level, 0);
    // While the value is 0, a silent block is skipped altogether, so the hold does not even decay.
    // nextChangeMs() relies on the same rule when it passes over such blocks.
    EXPECT_EQ(level.heldPeak(), 700.0f);
    // A non-zero peak decays the hold again.
    valueAfterBlock(level, 1);
    EXPECT_EQ(level.heldPeak(), 700.0f * level.decayFactor());
}

// --- Sample values.

struct StereoCase {
    const char *name;
    int bits;
    int left;
    int right;
    int peak;  // the block's peak from these two channels
};

void PrintTo(const StereoCase &c, std::ostream *os) { *os << c.name; }

class StereoTest : public ::testing::TestWithParam<StereoCase> {};

TEST_P(StereoTest, ChannelsAreHalvedAsDescribed)
{
    const StereoCase c = GetParam();
    QByteArray b;
    // Exactly one block, silent except for frame 3. As the hold starts at 0, heldPeak() afterwards
    // is that frame's peak itself, which is finer than the value on the 0 to 100 scale.
    for (int i = 0; i < 1000; ++i) {
        if (c.bits == 8) {
            const bool hit = i == 3;
            b.append(char(hit ? c.left : 128));
            b.append(char(hit ? c.right : 128));
        } else {
            const bool hit = i == 3;
            QByteArray frame = pcm16(2);
            put16(frame, 0, qint16(hit ? c.left : 0));
            put16(frame, 1, qint16(hit ? c.right : 0));
            b.append(frame);
        }
    }
    TMMLevelValue level;
    level.feed(b, c.bits, 2, 8000, 0);
    level.advance(0);
    EXPECT_EQ(level.heldPeak(), float(c.peak));
}

// The order of the steps shows in the odd sums. For bytes 100 and 101, halving first gives 100 and
// a peak of 28 * 256 = 7168; taking 128 off each first would give -55 / 2 = -27, and 6912. The
// full negative 16-bit pair sums to -65536, so the addition needs more than 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Level, StereoTest,
    ::testing::Values(
        // 16 bits: (l + r) / 2 toward zero.
        StereoCase{"s16_odd_positive", 16, 3001, 3000, 3000},
        StereoCase{"s16_odd_negative", 16, -3001, -3000, 3000},
        StereoCase{"s16_full_negative", 16, -32768, -32768, 32768},
        StereoCase{"s16_opposite_cancel", 16, 20000, -20000, 0},
        StereoCase{"s16_one_side", 16, 32767, 0, 16383},
        // 8 bits: the unsigned sum is halved, then 128 taken off, then * 256.
        StereoCase{"u8_odd_sum_above", 8, 200, 201, (200 - 128) * 256},  // 401/2 = 200
        StereoCase{"u8_odd_sum_below", 8, 100, 101, (128 - 100) * 256},  // 201/2 = 100
        StereoCase{"u8_floor", 8, 0, 0, 32768},
        StereoCase{"u8_floor_and_next", 8, 0, 1, 32768},                 // 1/2 = 0
        StereoCase{"u8_ceiling", 8, 255, 255, 127 * 256}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Blocks in time.

TEST(LevelValue, SixteenBitBufferOf1002SamplesGivesOneBlock)
{
    TMMLevelValue level;
    QByteArray b = pcm16(1002);
    put16(b, 1001, 30000);  // only in the unmeasured remainder
    level.feed(b, 16, 1, 8000, 1000);
    EXPECT_EQ(level.nextDueMs(), 1000);
    level.advance(1000);
    // -1 means that no block is waiting. The two samples beyond the full block are dropped, not
    // kept for the next buffer.
    EXPECT_EQ(level.nextDueMs(), -1);
    level.advance(100000);
    EXPECT_EQ(level.value(), 0);
    EXPECT_EQ(level.heldPeak(), 0.0f);
}

TEST(LevelValue, EightBitBufferOf2004SamplesGivesTwoBlocks125msApart)
{
    TMMLevelValue level;
    QByteArray b = pcm8(2004);
    b[1500] = char(0);    // second block: full scale
    b[2003] = char(255);  // remainder: never measured
    const qint64 arrival = 5000;
    level.feed(b, 8, 1, 8000, arrival);
    EXPECT_EQ(level.value(), 0);
    level.advance(arrival - 1);
    EXPECT_EQ(level.nextDueMs(), arrival);
    level.advance(arrival);
    // A block is 1000 samples, so at 8000 Hz the second one is due 1000 / 8000 s = 125 ms after
    // the buffer arrived.
    EXPECT_EQ(level.nextDueMs(), arrival + 125);
    level.advance(arrival + 124);
    EXPECT_EQ(level.value(), 0) << "second block measured before its time";
    level.advance(arrival + 125);
    EXPECT_EQ(level.value(), 100);
    EXPECT_EQ(level.nextDueMs(), -1);
}

// nextChangeMs() skips the blocks that measuring would skip: silent blocks while the value is 0.
TEST(LevelValue, NextChangeSkipsSilentBlocksWhileTheValueIsZero)
{
    TMMLevelValue level;
    const qint64 arrival = 5000;
    level.feed(pcm8(2004), 8, 1, 8000, arrival);  // silence
    EXPECT_EQ(level.nextDueMs(), arrival);
    // The silent blocks are still queued, as nextDueMs() shows, but measuring them would alter
    // nothing, so there is no time worth waking up for.
    EXPECT_EQ(level.nextChangeMs(), -1);

    QByteArray b = pcm8(2004);
    b[1500] = char(0);  // second block: full scale
    level.feed(b, 8, 1, 8000, arrival + 250);
    EXPECT_EQ(level.nextChangeMs(), arrival + 250 + 125);
    level.advance(arrival + 250 + 125);
    EXPECT_EQ(level.value(), 100);

    // Above 0 every block counts: the held peak falls even in silence.
    level.feed(pcm8(2004), 8, 1, 8000, arrival + 500);
    EXPECT_EQ(level.nextChangeMs(), arrival + 500);
    EXPECT_EQ(level.nextChangeMs(), level.nextDueMs());
}

TEST(LevelValue, BlockTimesFollowTheSampleRate)
{
    TMMLevelValue level;
    QByteArray b = pcm16(3000);
    put16(b, 2500, 32767);
    level.feed(b, 16, 1, 44100, 0);
    level.advance(45);  // block 2 starts at 2000/44100 s = 45.35 ms
    EXPECT_EQ(level.value(), 0);
    // Due times are rounded up to whole milliseconds, so 45.35 becomes 46 and a block is not
    // measured before its start.
    EXPECT_EQ(level.nextDueMs(), 46);
    level.advance(46);
    EXPECT_EQ(level.value(), 100);
}

TEST(LevelValue, NextBufferMeasuresTheBlocksLeftOfTheLastOne)
{
    TMMLevelValue level;
    level.setDecay(10);
    QByteArray first = pcm8(2004);
    first[1200] = char(0);
    level.feed(first, 8, 1, 8000, 0);
    level.advance(0);
    EXPECT_EQ(level.value(), 0);
    // feed() itself measures the loud block left over, which was due at 125 ms, before it queues
    // the new buffer. The value of exactly 100 also shows that the new silence has not been
    // measured yet: one decay step would bring the hold to about 32475, below the 32598 that 100
    // needs.
    level.feed(pcm8(2004), 8, 1, 8000, 100);  // arrives before the second block was due
    EXPECT_EQ(level.value(), 100);
}

TEST(LevelValue, ClockBeforeArrivalOrFarAheadIsSafe)
{
    TMMLevelValue level;
    level.feed(pcm8(2000, 0), 8, 1, 8000, 1000);
    level.advance(0);
    EXPECT_EQ(level.value(), 0);
    EXPECT_EQ(level.nextDueMs(), 1000);
    // The largest possible time must measure both queued blocks without overflowing the time
    // arithmetic.
    level.advance(std::numeric_limits<qint64>::max());
    EXPECT_EQ(level.value(), 100);
    EXPECT_EQ(level.nextDueMs(), -1);
}

// One capture buffer of 2004 bytes, loud, at every offered PCM rate, width and channel count:
// it gives a value above the default trigger, whatever number of frames it holds (16-bit
// stereo holds 501, less than one block, which is measured as one block of what it holds).
struct CaptureBufferLayout {
    int rate;
    int bits;
    int channels;
};

void PrintTo(const CaptureBufferLayout &c, std::ostream *os)
{
    *os << c.rate << "Hz_" << c.bits << "bit_" << c.channels << "ch";
}

class CaptureBufferTest : public ::testing::TestWithParam<CaptureBufferLayout> {};

TEST_P(CaptureBufferTest, OneLoudBufferOpensTheGate)
{
    const CaptureBufferLayout c = GetParam();
    const int frameBytes = c.bits / 8 * c.channels;
    // Gives 2004, 1002 or 501 frames for frames of 1, 2 or 4 bytes.
    const int frames = 2004 / frameBytes;
    QByteArray b(frames * frameBytes, c.bits == 8 ? char(128) : char(0));
    // A peak in the middle frame: for 16-bit stereo it lies in the only, short block.
    for (int ch = 0; ch < c.channels; ++ch) {
        // Every channel gets the peak in the same frame, so averaging a stereo pair does not
        // reduce it. In 8-bit mono this is frame 1002, which lies in the second block.
        const int at = frames / 2 * frameBytes + ch * (c.bits / 8);
        if (c.bits == 8) {
            b[at] = char(250);
        } else {
            b[at] = char(30000 & 0xff);
            b[at + 1] = char(30000 >> 8);
        }
    }
    TMMLevelValue level;
    level.feed(b, c.bits, c.channels, c.rate, 0);
    // Far enough ahead for every layout: the latest block, the second at 8000 Hz, is due at 125
    // ms.
    level.advance(1000);
    EXPECT_GT(level.value(), 10);
    EXPECT_EQ(level.nextDueMs(), -1);
}

std::vector<CaptureBufferLayout> captureBufferLayouts()
{
    std::vector<CaptureBufferLayout> out;
    for (int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000})
        for (int bits : {8, 16})
            for (int channels : {1, 2})
                out.push_back({rate, bits, channels});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Offered, CaptureBufferTest, ::testing::ValuesIn(captureBufferLayouts()),
                         [](const auto &info) {
                             // These become part of the test name, where GoogleTest accepts only
                             // letters, digits and underscores, and they must be unique.
                             return std::to_string(info.param.rate) + "Hz_" + std::to_string(info.param.bits)
                                  + "bit_" + std::to_string(info.param.channels) + "ch";
                         });

TEST(LevelValue, BufferShorterThanABlockIsOneBlockOfWhatItHolds)
{
    TMMLevelValue level;
    QByteArray b = pcm8(999);
    level.feed(b, 8, 1, 8000, 0);
    EXPECT_EQ(level.nextDueMs(), 0);
    level.advance(0);
    EXPECT_EQ(level.value(), 0) << "silence stays 0";
    // A buffer under one block is measured up to its very last sample, whereas the tail after a
    // full block is dropped.
    b[998] = char(0);  // full scale in the last sample
    level.feed(b, 8, 1, 8000, 10);
    level.advance(10);
    EXPECT_EQ(level.value(), 100);
    EXPECT_EQ(level.nextDueMs(), -1);
    level.feed(QByteArray(), 8, 1, 8000, 20);  // nothing to measure in an empty buffer
    EXPECT_EQ(level.nextDueMs(), -1);
}

TEST(LevelValue, UnsupportedLayoutsAreIgnored)
{
    TMMLevelValue level;
    // The filler is loud: read as 16-bit samples it is 0x7f7f = 32639, worth 100. A layout that
    // was measured after all would therefore show up in the final check. The three feeds vary the
    // width, the channel count and the rate in turn.
    level.feed(QByteArray(6000, char(0x7f)), 24, 1, 8000, 0);
    level.advance(10000);
    level.feed(QByteArray(6000, char(0x7f)), 16, 3, 8000, 0);
    level.advance(10000);
    level.feed(QByteArray(6000, char(0x7f)), 16, 1, 0, 0);
    level.advance(10000);
    EXPECT_EQ(level.value(), 0);
}

TEST(LevelValue, ResetForgetsTheHoldAndThePendingBlocks)
{
    TMMLevelValue level;
    level.setDecay(7);
    // Two loud blocks, of which only the first is measured before reset(), so there is both a hold
    // and a pending block to forget.
    QByteArray b = pcm8(2000, 0);
    level.feed(b, 8, 1, 8000, 0);
    level.advance(0);
    ASSERT_EQ(level.value(), 100);
    level.reset();
    EXPECT_EQ(level.value(), 0);
    EXPECT_EQ(level.heldPeak(), 0.0f);
    EXPECT_EQ(level.nextDueMs(), -1);
    // The decay is a setting rather than a measurement, so reset() keeps it.
    EXPECT_EQ(level.decay(), 7);
    level.feed(pcm8(1000), 8, 1, 8000, 10);
    level.advance(10);
    EXPECT_EQ(level.value(), 0);
}

} // namespace
