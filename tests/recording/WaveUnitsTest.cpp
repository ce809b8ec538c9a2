// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/WaveUnits.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

enum class Conv { SamplesToMs, MsToSamples, BytesToSamples, SamplesToBytes };

// One conversion: conv picks the function, and out is the whole number it must return for in. Both
// count samples, bytes or milliseconds, depending on conv.
struct UnitCase {
    const char *name;
    Conv conv;
    WaveFormat format;
    qint64 in;
    qint64 out;
};

// googletest finds this by argument type and prints the name for a failing row; without it the
// struct would be dumped as raw bytes.
void PrintTo(const UnitCase &c, std::ostream *os) { *os << c.name; }

// With bitsPerSample at 0, sizes have to come from the block. The rows below take 65 bytes as 320
// samples, and 8000 * 65 / 320 gives the 1625 bytes a second.
WaveFormat gsm() {
    WaveFormat f;
    f.formatTag = 0x31;
    f.samplesPerSec = 8000;
    f.avgBytesPerSec = 1625;
    f.blockAlign = 65;
    f.bitsPerSample = 0;
    f.extra = QByteArray("\x40\x01", 2);
    return f;
}

const WaveFormat kPcm8k8 = WaveFormat::pcm(8000, 8, 1);
const WaveFormat kPcm8k16 = WaveFormat::pcm(8000, 16, 1);
const WaveFormat kPcm11k16s = WaveFormat::pcm(11025, 16, 2);
// A plain 64-bit product of this rate and the 0xffffffff bytes of its row would be about 1.8e19,
// beyond the qint64 limit of about 9.2e18.
const WaveFormat kHuge = WaveFormat::pcm(0xffffffffu, 8, 1);

class WaveUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(WaveUnits, RoundsHalvesUp) {
    const UnitCase &c = GetParam();
    qint64 got = 0;
    switch (c.conv) {
    case Conv::SamplesToMs: got = waveunits::samplesToMs(c.in, c.format); break;
    case Conv::MsToSamples: got = waveunits::msToSamples(c.in, c.format); break;
    case Conv::BytesToSamples: got = waveunits::bytesToSamples(c.in, c.format); break;
    case Conv::SamplesToBytes: got = waveunits::samplesToBytes(c.in, c.format); break;
    }
    EXPECT_EQ(got, c.out);
}

// At 8000 samples a second, 2004 samples are 250.5 ms and give 251, while 1002 are 125.25 ms and
// give 125. GSM bytes round twice: 330 samples are 67.03 bytes, first 67, then up to the block end
// at 130; 321 are 65.2, first 65, already a whole block.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveUnits,
    ::testing::Values(
        UnitCase{"one_buffer_8bit_is_250_5ms_rounded_up", Conv::SamplesToMs, kPcm8k8, 2004, 251},
        UnitCase{"one_buffer_16bit_is_125_25ms_rounded_down", Conv::SamplesToMs, kPcm8k16, 1002, 125},
        UnitCase{"exact_half_rounds_up", Conv::SamplesToMs, kPcm8k8, 4, 1},
        UnitCase{"below_half_rounds_down", Conv::SamplesToMs, kPcm8k8, 3, 0},
        UnitCase{"zero_samples", Conv::SamplesToMs, kPcm8k8, 0, 0},
        UnitCase{"ms_to_samples_at_11025", Conv::MsToSamples, kPcm11k16s, 1, 11},
        UnitCase{"ms_to_samples_half_up", Conv::MsToSamples, kPcm11k16s, 2, 22},  // 22.05
        UnitCase{"ms_to_samples_exact", Conv::MsToSamples, kPcm8k8, 250, 2000},
        UnitCase{"bytes_to_samples_16bit_stereo", Conv::BytesToSamples, kPcm11k16s, 4000, 1000},
        UnitCase{"bytes_to_samples_partial_frame", Conv::BytesToSamples, kPcm11k16s, 6, 2},  // 1.5
        UnitCase{"gsm_block_is_320_samples", Conv::BytesToSamples, gsm(), 65, 320},
        UnitCase{"gsm_samples_to_whole_block", Conv::SamplesToBytes, gsm(), 320, 65},
        UnitCase{"gsm_partial_block_rounds_up_to_block", Conv::SamplesToBytes, gsm(), 330, 130},
        UnitCase{"gsm_small_excess_rounds_to_nearest_first", Conv::SamplesToBytes, gsm(), 321, 65},
        UnitCase{"samples_to_bytes_16bit_stereo", Conv::SamplesToBytes, kPcm11k16s, 3, 12},
        UnitCase{"no_overflow_for_32bit_fields", Conv::BytesToSamples, kHuge, 0xffffffffLL, 0xffffffffLL},
        UnitCase{"zero_rate_gives_zero", Conv::SamplesToMs, WaveFormat::pcm(0, 8, 1), 100, 0}));

// Halves go away from zero: -4 * 1000 / 8000 is -0.5 and gives -1, where adding a half and
// flooring would give 0.
TEST(WaveUnitsMulDiv, RoundsNegativeValuesSymmetrically) {
    EXPECT_EQ(waveunits::mulDivRound(-4, 1000, 8000), -1);
    EXPECT_EQ(waveunits::mulDivRound(-3, 1000, 8000), 0);
    // A zero divisor yields 0 instead of a division fault.
    EXPECT_EQ(waveunits::mulDivRound(7, 1, 0), 0);
}

}  // namespace
